#include "app/desktop/DesktopSelectionKeys.h"

#include "platform/x11/KeyCodes.h"

#include <qcorotimer.h>

namespace vantrop {

namespace GestureModifier = platform::GestureModifier;

DesktopSelectionKeys::DesktopSelectionKeys(std::optional<quint32> keyCode, bool terminal, platform::Keyboard& keyboard,
                                           platform::Clipboard& clipboard, PasteBack& pasteBack)
    : m_keyCode(keyCode), m_terminal(terminal), m_keyboard(keyboard), m_clipboard(clipboard), m_pasteBack(pasteBack)
{}

bool DesktopSelectionKeys::keysHeld()
{
    if (m_keyboard.modifiersDown())
        return true;
    return m_keyCode && m_keyboard.keyDown(*m_keyCode);
}

qint64 DesktopSelectionKeys::changeCount()
{
    return m_clipboard.changeCount();
}

std::any DesktopSelectionKeys::snapshot()
{
    std::optional<PasteBack::Snapshot> saved = m_pasteBack.capture();
    if (!saved || saved->content.formats.isEmpty())
        return {};
    return *saved;
}

void DesktopSelectionKeys::restore(const std::any& saved)
{
    if (const auto* snapshot = std::any_cast<PasteBack::Snapshot>(&saved))
        m_pasteBack.restore(*snapshot);
}

bool DesktopSelectionKeys::postCopy()
{
    return m_keyboard.post(platform::VirtualKey::c,
                           GestureModifier::command | (m_terminal ? GestureModifier::shift : 0));
}

QCoro::Task<> DesktopSelectionKeys::sleep(std::chrono::milliseconds duration)
{
    co_await QCoro::sleepFor(duration);
}

} // namespace vantrop
