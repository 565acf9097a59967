// The floating writing box: a panel opened over another application that checks what is typed into it and writes
// the result back into that application on Return, keeping an unfinished text as a draft for five minutes.
#pragma once

#include "app/desktop/PasteBack.h"
#include "app/writebox/WriteBoxActions.h"
#include "app/writebox/WriteBoxModel.h"
#include "core/foundation/Clock.h"
#include "core/library/LibraryRecords.h"
#include "core/writing/GrammarNotesSource.h"
#include "core/writing/WriteMode.h"
#include "core/writing/WriteResult.h"
#include "core/writing/WriteScene.h"
#include "platform/x11/ClickMonitor.h"
#include "platform/x11/DesktopWindows.h"

#include <QDateTime>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QQuickWindow;

namespace vantrop {

class FloatingPanel;
class UserDefaults;

// What the writing box takes from the application.
struct WriteBoxServices {
    // One check request.
    std::function<QCoro::Task<WriteResult>(QString, WriteMode, WriteScene)> write;
    // Puts a text on the clipboard as the application's own write.
    std::function<void(const QString&)> copyText;
    // A transient message near a rectangle (global logical).
    std::function<void(const QString&, const QRectF&)> snack;
    // A save's confirmation with its result (the saved toast in the learning mode); empty: snack.
    std::function<void(const SaveResult&, const QString&, const QRectF&)> announce;
    // Opens the sign-in window.
    std::function<void()> login;
    // Whether a session is open now; empty: always. The controller re-reads it on sessionChanged().
    std::function<bool()> signedIn;
    // The latest clipboard change is the application's own.
    std::function<void()> noteOwnWrite;
    // The grammar-notes client that keeps changes; none stops a keep.
    std::function<GrammarNotesSource*()> grammarNotes;
    // Saves a term with its context to the library.
    std::function<QCoro::Task<SaveResult>(QString, QString)> saveTerm;
    // Writes a text into the target (re-activates it and pastes, or leaves it on the clipboard) and tells how that
    // ended; the shell's paste-back, which shows no message of its own.
    std::function<QCoro::Task<PasteOutcome>(QString, platform::RunningApplication)> pasteInto;
    // Keeps the "why" panel's open state; may be null.
    UserDefaults* defaults = nullptr;

    // Optional; empty members take the real ones (wall clock, Qt timers, XInput2 presses, the cursor, the
    // network's reachability from the routing tables).
    WallClock clock;
    std::function<void(std::chrono::milliseconds delay, QObject* context, std::function<void()> work)> schedule;
    std::function<std::unique_ptr<platform::ClickMonitor>()> makeClickMonitor;
    std::function<QPointF()> pointer;
    // Whether the network is reachable now; the controller also follows networkChanged().
    std::function<bool()> online;
    // The QML view the panel shows; its root takes the properties model, actions and card.
    QUrl view = QUrl(QStringLiteral("qrc:/qt/qml/Vantrop/Writebox/WriteBoxView.qml"));
};

// Made once by the application delegate and kept for the life of the process; the panel is shown and hidden, never
// destroyed. Main thread only. A reply is applied only while its request number is the latest: closing the box, a
// newer request and a too-short text all advance it.
class WriteBoxController : public QObject {
    Q_OBJECT
public:
    // A draft older than this is not restored.
    static constexpr std::chrono::seconds draftLifetime{300};
    static constexpr std::chrono::milliseconds sentenceDelay{400};
    static constexpr std::chrono::milliseconds editDelay{1000};
    static constexpr std::chrono::milliseconds shortAddDelay{2000};
    static constexpr int minCheckLength = 2; // user-perceived characters
    static constexpr qreal margin = 12;

    WriteBoxController(WriteBoxServices services, QQmlEngine& engine, QObject* parent = nullptr);
    ~WriteBoxController() override;

    // Toggles: an open box closes instead. `at` is the pointer (global logical); the panel opens above it.
    void open(std::optional<platform::RunningApplication> target, QPointF at);
    // Closes an open box, keeps `text` as the draft and opens the box with it.
    void openWithText(const QString& text, std::optional<platform::RunningApplication> target, QPointF at);
    // Hides the box; the current text becomes the draft (an empty one clears it).
    void close();
    bool isOpen() const { return m_open; }

    struct Draft {
        QString text;
        QDateTime savedAt;
        bool operator==(const Draft&) const = default;
    };
    std::optional<Draft> draft() const { return m_draft; }
    void setDraft(std::optional<Draft> draft) { m_draft = std::move(draft); }
    // Account deletion and sign-out clear it.
    void clearDraft() { m_draft.reset(); }

    WriteBoxModel& model() { return *m_model; }
    WriteBoxActions& actions() { return *m_actions; }
    // The panel (tests).
    QQuickWindow* window() const;

    // The operations of the check cycle and of the view's actions.
    void submit();
    void escape();
    void copy();
    void copyOriginal();
    void runCheck();
    void setMode(WriteMode mode);
    void setScene(WriteScene scene);
    void keep(QList<int> changes);
    void star(int change);
    // The network's reachability changed.
    void networkChanged(bool online);
    // A sign-in, a sign-out or the end of the session.
    void sessionChanged();

private:
    void scheduleCheck();
    QCoro::Task<> request(quint64 number, QString text, WriteMode mode, WriteScene scene);
    void handleResult(quint64 number, std::optional<WriteResult> result, std::exception_ptr error, QString text,
                      WriteMode mode, WriteScene scene);
    void fill(const QString& text, bool original);
    // Tells how a write-back into `target` ended, at `frame`: the message and the log line of its outcome.
    static QCoro::Task<> filled(QPointer<WriteBoxController> self, QCoro::Task<PasteOutcome> pasting,
                                platform::RunningApplication target, qsizetype chars, QRectF frame, bool original);
    void place();
    void schedulePlace();
    void focusInput(int attempts);
    void panelMoved();
    void cancelTimer() { ++m_timerSeq; }
    QRectF panelFrame() const;
    QDateTime now() const;
    void stopClickWatch();

    struct Asked {
        QString text;
        WriteMode mode;
        WriteScene scene;
        bool operator==(const Asked&) const = default;
    };

    WriteBoxServices m_services;
    WriteBoxModel* m_model;
    WriteBoxActions* m_actions;
    std::unique_ptr<FloatingPanel> m_panel;
    QPointF m_pointer;
    std::optional<platform::RunningApplication> m_target;
    std::optional<Draft> m_draft;
    std::unique_ptr<platform::ClickMonitor> m_clickMonitor;
    quint64 m_timerSeq = 0;
    std::optional<Asked> m_asked;
    WriteScene m_resultScene = WriteScene::general;
    quint64 m_requestSeq = 0;
    bool m_placing = false;
    bool m_placeQueued = false;
    bool m_online = true;
    bool m_open = false;
    QString m_lastCommitted;
    bool m_lastComposing = false;
};

} // namespace vantrop
