/*
 * Carries out the steps of a selection copy through the keyboard, the clipboard and PasteBack, all
 * held by reference, so they must outlive this object. The kind of front application, fixed at
 * construction, decides whether postCopy() sends a keystroke or writes the selected text to the
 * clipboard itself.
 */
#include "app/desktop/DesktopSelectionKeys.h"

#include "core/foundation/AppSettings.h"
#include "platform/x11/KeyCodes.h"

#include <qcorotimer.h>

namespace vantrop {

namespace GestureModifier = platform::GestureModifier;

DesktopSelectionKeys::Front DesktopSelectionKeys::frontOf(const QString& identity)
{
    // Asked first, so an identity that both tests accept gets no keystroke.
    if (AppSettings::isSelectionTerminal(identity))
        return Front::selectionTerminal;
    return AppSettings::isTerminalEmulator(identity) ? Front::terminal : Front::application;
}

DesktopSelectionKeys::DesktopSelectionKeys(std::optional<quint32> keyCode, Front front, platform::Keyboard& keyboard,
                                           platform::Clipboard& clipboard, PasteBack& pasteBack)
    : m_keyCode(keyCode), m_front(front), m_keyboard(keyboard), m_clipboard(clipboard), m_pasteBack(pasteBack)
{}

bool DesktopSelectionKeys::keysHeld()
{
    if (m_keyboard.modifiersDown())
        return true;
    // Without a key code only the modifiers count as held.
    return m_keyCode && m_keyboard.keyDown(*m_keyCode);
}

qint64 DesktopSelectionKeys::changeCount()
{
    return m_clipboard.changeCount();
}

std::optional<platform::ClipboardSnapshot> DesktopSelectionKeys::snapshot()
{
    std::optional<PasteBack::Snapshot> saved = m_pasteBack.capture();
    if (!saved || saved->content.formats.isEmpty())
        return std::nullopt;
    return saved->content;
}

void DesktopSelectionKeys::restore(const platform::ClipboardSnapshot& saved)
{
    m_pasteBack.restore({saved});
}

// False from a selection terminal means that the clipboard was left as it was. For the other kinds
// the result is that of posting the keys; the front application does the copying itself, possibly
// later.
bool DesktopSelectionKeys::postCopy()
{
    if (m_front == Front::selectionTerminal) {
        // A selection of white space alone (a double click between words, an empty line) is nothing selected: the
        // clipboard is shown as it is instead of a notice that it holds no text.
        const std::optional<QString> selected = m_clipboard.selectionText();
        if (!selected || selected->trimmed().isEmpty())
            return false;
        m_clipboard.setText(*selected);
        return true;
    }
    return m_keyboard.post(platform::VirtualKey::c,
                           GestureModifier::command | (m_front == Front::terminal ? GestureModifier::shift : 0));
}

QCoro::Task<> DesktopSelectionKeys::sleep(std::chrono::milliseconds duration)
{
    // Suspends only this coroutine; the event loop goes on running meanwhile.
    co_await QCoro::sleepFor(duration);
}

} // namespace vantrop
