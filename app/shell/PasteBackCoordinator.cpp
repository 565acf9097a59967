// The paste-back: the write of a text into the window of another application it came from.
#include "app/shell/PasteBackCoordinator.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/CaptureCoordinator.h"
#include "app/shell/SavesCoordinator.h"
#include "app/shell/SharedDesktop.h"

#include "app/desktop/PasteBack.h"
#include "app/desktop/PasteboardWatcher.h"
#include "app/shell/TargetWindow.h"
#include "core/foundation/Async.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"
#include "platform/atspi/FieldReader.h"
#include "platform/x11/DesktopWindows.h"
#include "platform/x11/X11Clipboard.h"

#include <QCoreApplication>

namespace vantrop {

namespace {

// Where the focus is when a paste is asked for. The target itself, one of ours (a clicked bubble, the sidebar) or none
// let the paste go ahead once the target (still open) is active again; a third window in front means the user went
// elsewhere, and nothing is pasted there.
PasteFocus focusOf(platform::DesktopWindows& windows, const platform::RunningApplication& target)
{
    const quint32 active = windows.activeWindow();
    if (active == target.window && active != 0)
        return PasteFocus::target;
    if (active == 0)
        return PasteFocus::none;
    const std::optional<platform::RunningApplication> front = windows.applicationOf(active);
    if (!front)
        return PasteFocus::none; // a window that has just gone: one of ours that closed for the paste
    return front->pid != 0 && front->pid == QCoreApplication::applicationPid() ? PasteFocus::ours
                                                                               : PasteFocus::elsewhere;
}

} // namespace

PasteBackCoordinator::PasteBackCoordinator(AppDelegate& app) : m_app(app) {}

PasteBackCoordinator::~PasteBackCoordinator() = default;

bool PasteBackCoordinator::isTerminated(const platform::RunningApplication& target)
{
    if (!m_app.desktop().windows())
        return true;
    const std::optional<platform::RunningApplication> now = m_app.desktop().windows()->applicationOf(target.window);
    return !now || now->identity != target.identity || (target.pid != 0 && now->pid != target.pid);
}

void PasteBackCoordinator::pasteBack(const QString& text, const platform::RunningApplication& target,
                                     const QRectF& near)
{
    // The focus is read now: the window that asked has just closed (a sidebar always does), and the focus moves on
    // before the paste starts; that is no sign the user went elsewhere.
    const PasteFocus focus =
        m_app.desktop().windows() ? focusOf(*m_app.desktop().windows(), target) : PasteFocus::elsewhere;
    spawnOnMain(pasteInto(text, target, near, focus));
}

QCoro::Task<bool> PasteBackCoordinator::pasteInto(QString text, platform::RunningApplication target, QRectF near)
{
    const PasteFocus focus =
        m_app.desktop().windows() ? focusOf(*m_app.desktop().windows(), target) : PasteFocus::elsewhere;
    return pasteInto(std::move(text), std::move(target), near, focus);
}

QCoro::Task<PasteOutcome> PasteBackCoordinator::writeInto(QString text, platform::RunningApplication target)
{
    const PasteFocus focus =
        m_app.desktop().windows() ? focusOf(*m_app.desktop().windows(), target) : PasteFocus::elsewhere;
    return writeInto(std::move(text), std::move(target), focus);
}

QCoro::Task<bool> PasteBackCoordinator::pasteInto(QString text, platform::RunningApplication target, QRectF near,
                                                  PasteFocus focus)
{
    QPointer<PasteBackCoordinator> self(this);
    const PasteOutcome outcome = co_await writeInto(std::move(text), std::move(target), focus);
    if (!self)
        co_return outcome == PasteOutcome::pasted;
    if (outcome == PasteOutcome::pasted) {
        m_app.saves().showSnack(L::text(QStringLiteral("snack.replaced")), near);
        Log::info(QStringLiteral("grammar.replace"), QStringLiteral("pasted"));
        co_return true;
    }
    // The text stays on the clipboard for the user to paste.
    m_app.saves().showSnack(L::text(QStringLiteral("snack.replaceFallback")), near);
    Log::info(QStringLiteral("grammar.replace"), QStringLiteral("copied"));
    co_return false;
}

QCoro::Task<PasteOutcome> PasteBackCoordinator::writeInto(QString text, platform::RunningApplication target,
                                                          PasteFocus focus)
{
    if (!m_app.desktop().clipboard() || !m_app.desktop().pasteBack())
        co_return PasteOutcome::notInFront; // no capture side: there is nothing to paste with
    QPointer<PasteBackCoordinator> self(this);
    // Concealed or transient content is neither read nor put back.
    const std::optional<PasteBack::Snapshot> previous = m_app.desktop().pasteBack()->capture();
    m_app.desktop().clipboard()->setText(text);
    if (m_app.desktop().watcher())
        m_app.desktop().watcher()->noteOwnWrite();
    const qint64 written = m_app.desktop().clipboard()->changeCount();

    const bool trusted = m_app.desktop().fields()->isAccessibilityEnabled();
    bool pasted = false;
    if (trusted && !isTerminated(target) && focus != PasteFocus::elsewhere) {
        bool active = co_await TargetWindow::reactivate(*m_app.desktop().windows(), target.window, replaceActivation);
        if (!self)
            co_return PasteOutcome::notInFront;
        if (active && focus != PasteFocus::target) {
            // Our window that had the focus is going away, and the focus may leave the target once more while it
            // goes: the target is made active again after that has settled.
            co_await sleepFor(replaceActivation);
            if (!self)
                co_return PasteOutcome::notInFront;
            active = co_await TargetWindow::reactivate(*m_app.desktop().windows(), target.window, replaceActivation);
            if (!self)
                co_return PasteOutcome::notInFront;
        }
        if (active) {
            pasted = co_await m_app.desktop().pasteBack()->paste(
                target.window); // checks the active window right before the keys
            if (!self)
                co_return pasted ? PasteOutcome::pasted : PasteOutcome::notInFront;
        }
    }

    if (pasted) {
        if (previous) {
            std::function<void()> noted = [self] {
                if (self && self->m_app.desktop().watcher())
                    self->m_app.desktop().watcher()->noteOwnWrite();
            };
            spawnOnMain(m_app.desktop().pasteBack()->restoreLater(*previous, written, std::move(noted), target.window));
        }
        co_return PasteOutcome::pasted;
    }
    if (!trusted) {
        m_app.desktop().pasteBack()->askAccessibilityOnce();
        co_return PasteOutcome::noAccess;
    }
    co_return PasteOutcome::notInFront;
}

} // namespace vantrop
