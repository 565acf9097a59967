// The auto pop-up: follows the focused field of the front application while the user types there and offers the
// checked sentence in a small card beside the caret, taken with Tab and dismissed with Escape.
#pragma once

#include "app/desktop/AppIdentity.h"
#include "app/desktop/AutoPopRules.h"
#include "app/writebox/AutoPopKeys.h"
#include "core/foundation/Clock.h"
#include "core/library/LibraryRecords.h"
#include "core/writing/GrammarNotesSource.h"
#include "core/writing/WriteMode.h"
#include "core/writing/WriteResult.h"
#include "core/writing/WriteScene.h"
#include "platform/atspi/FieldReader.h"
#include "platform/x11/DesktopWindows.h"
#include "platform/x11/Keyboard.h"

#include <QMap>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QTimer;
class QWindow;

namespace vantrop {

class CardPanel;
class PasteBack;
class SettingsStore;
class UsageModeState;
class WriteBoxActions;
class WriteBoxModel;
namespace platform {
class ActiveWindowWatch;
class Clipboard;
} // namespace platform

struct AutoPopServices {
    SettingsStore* settings = nullptr;
    std::function<QCoro::Task<WriteResult>(QString, WriteMode, WriteScene)> write;
    std::function<void(const QString&)> copyText; // an own write: the watcher is told
    std::function<void(const QString&, const QRectF&)> snack;
    // A save's confirmation with its result (the saved toast in the learning mode); empty: snack.
    std::function<void(const SaveResult&, const QString&, const QRectF&)> announce;
    std::function<void()> login; // opens the sign-in window
    // Whether a session is open now; empty: always. The controller re-reads it on sessionChanged().
    std::function<bool()> signedIn;
    std::function<void()> noteOwnWrite;
    std::function<void(const QString&, const platform::RunningApplication&, QPointF)> expandInto;
    std::function<void(const QString&, std::optional<QString>)> analyze;
    std::function<QCoro::Task<SaveResult>(QString)> quickSave;
    std::function<bool()> writeBoxOpen;
    std::function<GrammarNotesSource*()> grammarNotes;
    std::function<QCoro::Task<SaveResult>(QString, QString)> saveTerm;
    std::function<bool()> accessibilityOn; // the AT-SPI bus is enabled; empty: fields->isAccessibilityEnabled()
    std::shared_ptr<platform::FieldReader> fields;
    std::shared_ptr<platform::DesktopWindows> windows;
    std::shared_ptr<platform::Keyboard> keyboard; // synthetic keys (select, paste)
    std::function<std::unique_ptr<platform::GlobalHotkeys>(platform::GlobalHotkeys::PressHandler)> hotkeys;
    UsageModeState* usage = nullptr; // empty: UsageModeState::shared()
    // The accept's paste (the shell's PasteBack over the same keyboard) and the clipboard whose change count it
    // watches.
    PasteBack* pasteBack = nullptr;
    platform::Clipboard* clipboard = nullptr;
    // Names and versions of applications; empty: over `windows` and the system's .desktop files and dpkg.
    std::shared_ptr<AppIdentities> identities;
    // Changes of the active window while no allowed application is in front; empty: none (the poll keeps running).
    std::shared_ptr<platform::ActiveWindowWatch> activeWindowWatch;
    qint64 ownPid = 0; // this process (0: the application's own)
    MonotonicClock clock;
    bool startTimer = true; // false in tests that call tick() themselves
};

// One per process, owned by the shell. Main thread only.
class AutoPopController : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds pollInterval{300};
    static constexpr std::chrono::milliseconds debounce{500};

    AutoPopController(AutoPopServices services, QQmlEngine& engine, QObject* parent = nullptr);
    // The card, and the engine that draws it, are made only when a card first shows.
    AutoPopController(AutoPopServices services, std::function<QQmlEngine&()> engine, QObject* parent = nullptr);
    ~AutoPopController() override;

    void refresh();                         // reads the mode; starts or stops the poll
    std::optional<QString> problem() const; // the status menu's line
    void reset();                           // sign-out and deletion: the card hidden, the field forgotten
    void sessionChanged();                  // a sign-in, a sign-out or the end of the session
    QWindow* cardWindow() const;            // tests; none before the first card

    // ---- the poll and the card's actions (public for tests and the card) ----
    void tick();
    bool isWatchingActiveWindow() const;
    void accept();
    void copyResult();
    void dismiss();
    void setMode(WriteMode mode);
    void expand();
    void analyze();
    void quickSave();
    void keep(QList<int> changes);
    void star(int change);
    void onKey(quint32 id);

    WriteBoxModel& model();
    const QuietList& quiet() const { return m_quiet; }
    // The card's Tab and Escape (paused while the settings window records a hot key).
    AutoPopKeys& keys() { return *m_keys; }
    bool cardVisible() const;

Q_SIGNALS:
    void problemChanged();
    // After each accept's paste-back has finished (tests).
    void acceptFinished();

private:
    void park();
    void resume();
    void onActiveWindowChanged();
    void resetFollowing();
    void hideCard();
    void noteReadable(const platform::RunningApplication& app, bool readable);
    void track(const platform::FieldReader::Field& field);
    void ask(const QString& text);
    void showResult(quint64 number, WriteResult result, QString segmentText, WriteMode mode, WriteScene scene,
                    platform::RunningApplication app);
    void showFailure(quint64 number, std::exception_ptr error);
    CardPanel& card();
    void queuePlace();
    void place();
    QRectF cardFrame() const;
    void showSnack(const QString& text, const QRectF& near);
    void announceSave(const SaveResult& result, const QString& text, const QRectF& near);
    std::optional<QString> correctedText() const;
    QString failureText(std::exception_ptr error) const;
    bool isLearning() const;

    QCoro::Task<> runRequest(quint64 number, QString trimmed, QString segmentText, WriteMode mode, WriteScene scene,
                             platform::RunningApplication app, bool modeChange);
    QCoro::Task<> runAccept(QString text, platform::FieldReader::Field field, AutoPopRules::Segment segment,
                            bool wholeField, QRectF frame, platform::RunningApplication app);
    QCoro::Task<> runExpand(QString trimmed, platform::FieldReader::Field field, AutoPopRules::Segment segment,
                            platform::RunningApplication app, QPointF point);
    QCoro::Task<> runQuickSave(QString text, QRectF frame);

    AutoPopServices m_services;
    WriteBoxModel* m_model = nullptr;
    WriteBoxActions* m_actions = nullptr;
    std::function<QQmlEngine&()> m_engine;
    std::unique_ptr<CardPanel> m_card;
    std::unique_ptr<AutoPopKeys> m_keys;
    QTimer* m_timer = nullptr;
    bool m_parked = false;
    bool m_running = false; // the mode is on
    std::optional<platform::RunningApplication> m_app;
    std::optional<platform::FieldReader::Field> m_field;
    std::optional<AutoPopRules::Segment> m_segment;
    std::chrono::steady_clock::time_point m_changedAt;
    std::optional<QString> m_asked;
    bool m_segmentEdited = false; // the user changed the segment's text in this field
    WriteScene m_resultScene = WriteScene::general;
    quint64 m_requestSeq = 0;
    std::optional<WriteMode> m_chosenMode;
    QMap<QString, int> m_unreadTicks;
    std::optional<QString> m_problem;
    QuietList m_quiet;
    std::optional<QRectF> m_anchor;
    bool m_placeQueued = false;
};

} // namespace vantrop
