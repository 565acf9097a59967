// The paste-back: a text written into the window of another application it came from, with the user's clipboard
// put back afterwards. The delegate owns it.
#pragma once

#include "platform/x11/DesktopWindows.h"

#include <QCoroTask>
#include <QObject>
#include <QRectF>
#include <QString>

#include <chrono>

namespace vantrop {

class AppDelegate;
enum class PasteOutcome;

// Where the focus was when a paste into another application was asked for.
enum class PasteFocus { target, ours, none, elsewhere };

class PasteBackCoordinator : public QObject {
    Q_OBJECT
public:
    explicit PasteBackCoordinator(AppDelegate& app);
    ~PasteBackCoordinator() override;

    // Whether the target's window is gone or now belongs to another application.
    bool isTerminated(const platform::RunningApplication& target);
    // How long the target's window may take to become active again.
    static constexpr std::chrono::milliseconds replaceActivation{300};
    // Puts the text on the clipboard and, when assistive technologies are on and the target's window can be made
    // active again (it is in front, or one of ours or none is), pastes it there, says "snack.replaced" near the
    // rectangle and later puts the user's previous clipboard back; otherwise leaves it on the clipboard and says
    // "snack.replaceFallback". Never pastes into another window.
    void pasteBack(const QString& text, const platform::RunningApplication& target, const QRectF& near);
    // The same, as a task: true when the text was pasted.
    QCoro::Task<bool> pasteInto(QString text, platform::RunningApplication target, QRectF near);
    // The same write-back without a message or a log line: its outcome is the caller's to tell.
    QCoro::Task<PasteOutcome> writeInto(QString text, platform::RunningApplication target);

private:
    // `focus`: where the focus was when the paste was asked for.
    QCoro::Task<bool> pasteInto(QString text, platform::RunningApplication target, QRectF near, PasteFocus focus);
    QCoro::Task<PasteOutcome> writeInto(QString text, platform::RunningApplication target, PasteFocus focus);

    AppDelegate& m_app;
};

} // namespace vantrop
