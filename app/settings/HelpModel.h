// The state and the actions of the help window: the feedback mail, the copied address, the support page.
#pragma once

#include "app/settings/HelpHost.h"

#include <QObject>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

namespace vantrop {

// What the help window uses of the desktop.
struct HelpHooks {
    // Opens a mailto link in the desktop's mail application; false when none takes it. Empty: openMailLink().
    // Runs on a pool thread and may block for seconds.
    std::function<bool(const QUrl&)> openMail;
    // How long the copied state lasts after the last copy.
    std::chrono::milliseconds copiedFor = std::chrono::seconds(2);
};

// Main thread only.
class HelpModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the help window")
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged FINAL)
    Q_PROPERTY(QString note READ note NOTIFY noteChanged FINAL)
    Q_PROPERTY(bool hasNote READ hasNote NOTIFY noteChanged FINAL)
    Q_PROPERTY(QString supportAddress READ supportAddress CONSTANT FINAL)
public:
    explicit HelpModel(HelpHost& host, HelpHooks hooks = {}, QObject* parent = nullptr);

    bool copied() const { return m_copied; }
    QString note() const { return m_note.value_or(QString()); }
    bool hasNote() const { return m_note.has_value(); }
    QString supportAddress() const;

    // Called when the content's height may have changed; closes the window. Set by the window.
    void setOnResize(std::function<void()> onResize) { m_onResize = std::move(onResize); }
    void setOnClose(std::function<void()> onClose) { m_onClose = std::move(onClose); }
    // The window's frame, near which the snack of a copy is shown. Set by the window.
    void setFrame(std::function<QRectF()> frame) { m_frame = std::move(frame); }

    // Opens the feedback mail with the diagnostics off the main thread; when no mail application takes it, copies
    // the address and shows "help.noMailApp" (WARN "help.noMailApp"). Does nothing while an earlier one runs.
    Q_INVOKABLE void mailSupport();
    // True from mailSupport() until its outcome is applied.
    bool isMailing() const { return m_mailing; }
    // Copies the address and confirms it with the snack "snack.copiedAddress" near the window; `copied` holds until
    // `copiedFor` after the last copy.
    Q_INVOKABLE void copyAddress();
    // Opens the support page of the web site in the interface language.
    Q_INVOKABLE void openFAQ();
    Q_INVOKABLE void close();

    // Sets the note by its text's key (none removes it), in the interface language again after each change of it,
    // and asks for a resize when it changed.
    void setNote(std::optional<QString> key);

Q_SIGNALS:
    void copiedChanged();
    void noteChanged();

private:
    void mailOpened(bool opened);
    void copy();

    HelpHost& m_host;
    HelpHooks m_hooks;
    bool m_copied = false;
    bool m_mailing = false;
    std::optional<QString> m_noteKey;
    std::optional<QString> m_note;
    std::function<void()> m_onResize;
    std::function<void()> m_onClose;
    std::function<QRectF()> m_frame;
    QTimer m_copiedReset;
};

// Opens the mailto link with the desktop's handler of x-scheme-handler/mailto (through GIO; without it, the handler
// xdg-mime names through xdg-open); false when the desktop has none or it did not start. Blocks until the handler
// started (at most a few seconds).
bool openMailLink(const QUrl& link);

} // namespace vantrop
