#include "app/desktop/PasteBack.h"

#include "capture/ClipboardCapture.h"
#include "core/foundation/Log.h"
#include "platform/x11/KeyCodes.h"

#include <QDeadlineTimer>
#include <QPointer>

#include <utility>

#include <qcorotimer.h>

namespace vantrop {

using namespace std::chrono_literals;
namespace GestureModifier = platform::GestureModifier;
namespace VirtualKey = platform::VirtualKey;

PasteBack::PasteBack(platform::Clipboard& clipboard, platform::Keyboard& keyboard, platform::DesktopWindows& windows,
                     platform::FieldReader& fields, Hooks hooks)
    : m_clipboard(clipboard), m_keyboard(keyboard), m_windows(windows), m_fields(fields), m_hooks(std::move(hooks))
{}

std::optional<PasteBack::Snapshot> PasteBack::capture()
{
    const QStringList types = m_clipboard.types();
    if (ClipboardCapture::isConcealedOrTransient(types, [this](const QString& type) { return m_clipboard.data(type); }))
        return std::nullopt;
    return Snapshot{m_clipboard.snapshot()};
}

void PasteBack::restore(const Snapshot& snapshot)
{
    m_clipboard.restore(snapshot.content);
}

QCoro::Task<bool> PasteBack::paste(quint32 target)
{
    const QDeadlineTimer deadline(modifierWait);
    while (m_keyboard.modifiersDown() && !deadline.hasExpired())
        co_await QCoro::sleepFor(modifierPoll);
    co_await QCoro::sleepFor(pastePause);
    const std::optional<platform::RunningApplication> active = m_windows.activeApplication();
    if (target != 0 && (!active || active->window != target)) {
        Log::info(QStringLiteral("paste.skipped"), QStringLiteral("the target window is no longer active"));
        co_return false; // the text stays on the clipboard; the caller's notice says so
    }
    if (active && m_hooks.isSelectionTerminal && m_hooks.isSelectionTerminal(active->identity)) {
        const std::optional<QString> text = m_clipboard.text();
        if (!text)
            co_return false;
        // The terminal's own selection is lent for the paste and given back with the clipboard.
        m_lentSelection = LentSelection{*text, m_clipboard.selectionText()};
        m_clipboard.setSelectionText(*text);
        co_return m_keyboard.post(VirtualKey::insert, GestureModifier::shift);
    }
    const bool terminal = active && m_hooks.isTerminal && m_hooks.isTerminal(active->identity);
    co_return m_keyboard.post(VirtualKey::v, GestureModifier::command | (terminal ? GestureModifier::shift : 0));
}

QCoro::Task<> PasteBack::selectAll()
{
    m_keyboard.post(VirtualKey::a, GestureModifier::command);
    co_await QCoro::sleepFor(selectAllPause);
}

QCoro::Task<bool> PasteBack::restoreLater(Snapshot snapshot, qint64 changeCount, std::function<void()> afterRestore,
                                          quint32 target)
{
    // On X11 the target reads the clipboard only after it has seen the keys: restoring on a fixed delay could
    // hand a slow application the user's old content instead.
    const QDeadlineTimer floor(restoreFloor);
    const QDeadlineTimer bound(restoreBound);
    while (m_clipboard.changeCount() == changeCount && m_clipboard.contentRequestsSinceWrite(target) == 0 &&
           !bound.hasExpired())
        co_await QCoro::sleepFor(restorePoll);
    co_await QCoro::sleepFor(restoreSettle);
    while (!floor.hasExpired()) // a coarse timer may fire a little early
        co_await QCoro::sleepFor(std::chrono::milliseconds(floor.remainingTime() + 1));
    returnSelection();
    if (m_clipboard.changeCount() != changeCount)
        co_return false; // copied over since: the newer content stays
    m_clipboard.restore(snapshot.content);
    if (afterRestore)
        afterRestore();
    co_return true;
}

void PasteBack::returnSelection()
{
    const std::optional<LentSelection> lent = std::exchange(m_lentSelection, std::nullopt);
    if (!lent || m_clipboard.selectionText() != lent->pasted)
        return; // selected anew since: the user's newer selection stays
    if (lent->before)
        m_clipboard.setSelectionText(*lent->before);
    else
        m_clipboard.clearSelection();
}

void PasteBack::askAccessibilityOnce()
{
    if (!m_hooks.askedAccessibility || m_hooks.askedAccessibility())
        return;
    if (m_hooks.setAskedAccessibility)
        m_hooks.setAskedAccessibility();
    if (!m_fields.isAccessibilityEnabled() && m_hooks.showAccessibilityNotice)
        m_hooks.showAccessibilityNotice();
}

} // namespace vantrop
