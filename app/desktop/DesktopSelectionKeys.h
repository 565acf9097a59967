// The keyboard and clipboard steps of a selection copy on the real desktop.
#pragma once

#include "app/desktop/PasteBack.h"
#include "capture/SelectionKeys.h"
#include "platform/x11/Clipboard.h"
#include "platform/x11/Keyboard.h"

#include <optional>

namespace vantrop {

// One per capture. keyCode: the key of the hot key that started it, which may still be down. terminal: the front
// application is a terminal emulator, which gets Ctrl+Shift+C (Ctrl+C would interrupt the program it runs).
class DesktopSelectionKeys final : public SelectionKeys {
public:
    DesktopSelectionKeys(std::optional<quint32> keyCode, bool terminal, platform::Keyboard& keyboard,
                         platform::Clipboard& clipboard, PasteBack& pasteBack);

    bool keysHeld() override;
    qint64 changeCount() override;
    // A PasteBack::Snapshot; empty for concealed or transient content and for an empty clipboard.
    std::any snapshot() override;
    void restore(const std::any& saved) override;
    bool postCopy() override;
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override;

private:
    std::optional<quint32> m_keyCode;
    bool m_terminal;
    platform::Keyboard& m_keyboard;
    platform::Clipboard& m_clipboard;
    PasteBack& m_pasteBack;
};

} // namespace vantrop
