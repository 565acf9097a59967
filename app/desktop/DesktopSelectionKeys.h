// The keyboard and clipboard steps of a selection copy on the real desktop.
#pragma once

#include "app/desktop/PasteBack.h"
#include "capture/SelectionKeys.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/x11/Keyboard.h"

#include <optional>

namespace vantrop {

// One per capture. keyCode: the key of the hot key that started it, which may still be down. front: what the front
// application binds for copying. A terminal emulator gets Ctrl+Shift+C (Ctrl+C would interrupt the program it
// runs); an X selection terminal gets no keystroke at all: its selection, the PRIMARY one, is copied to the
// clipboard instead.
class DesktopSelectionKeys final : public SelectionKeys {
public:
    enum class Front { application, terminal, selectionTerminal };
    // The kind of the application with this identity (AppSettings' terminal lists).
    static Front frontOf(const QString& identity);

    DesktopSelectionKeys(std::optional<quint32> keyCode, Front front, platform::Keyboard& keyboard,
                         platform::Clipboard& clipboard, PasteBack& pasteBack);

    bool keysHeld() override;
    qint64 changeCount() override;
    // std::nullopt for concealed or transient content and for an empty clipboard.
    std::optional<platform::ClipboardSnapshot> snapshot() override;
    void restore(const platform::ClipboardSnapshot& saved) override;
    bool postCopy() override;
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override;

private:
    std::optional<quint32> m_keyCode;
    Front m_front;
    platform::Keyboard& m_keyboard;
    platform::Clipboard& m_clipboard;
    PasteBack& m_pasteBack;
};

} // namespace vantrop
