// Writes into another application the way a user would: the paste keystroke, then the user's clipboard put back.
#pragma once

#include "platform/atspi/FieldReader.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/x11/DesktopWindows.h"
#include "platform/x11/Keyboard.h"

#include <QString>

#include <qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace vantrop {

// How a text written back into another application ended: pasted there; left on the clipboard because assistive
// technologies are off; left there because the application is gone or no longer in front.
enum class PasteOutcome { pasted, noAccess, notInFront };

// Main thread only. The caller puts the text on the clipboard; PasteBack posts the keys and restores.
class PasteBack {
public:
    static constexpr std::chrono::milliseconds modifierWait{600};
    static constexpr std::chrono::milliseconds modifierPoll{15};
    static constexpr std::chrono::milliseconds pastePause{60};
    static constexpr std::chrono::milliseconds selectAllPause{40};
    // The previous clipboard goes back once the target has read the pasted content, never before restoreFloor and
    // at the latest after restoreBound; restoreSettle lets the transfer finish first.
    static constexpr std::chrono::milliseconds restoreFloor{500};
    static constexpr std::chrono::milliseconds restoreBound{2000};
    static constexpr std::chrono::milliseconds restoreSettle{50};
    static constexpr std::chrono::milliseconds restorePoll{15};

    // Every format of the clipboard's content.
    struct Snapshot {
        platform::ClipboardSnapshot content;
        bool operator==(const Snapshot&) const = default;
    };

    struct Hooks {
        // Whether an application identity is a terminal emulator (Ctrl+Shift+V, never Ctrl+V).
        std::function<bool(const QString& identity)> isTerminal;
        // The user-defaults flag "writeBoxAskedAccessibility".
        std::function<bool()> askedAccessibility;
        std::function<void()> setAskedAccessibility;
        // Shows how to turn on assistive technologies.
        std::function<void()> showAccessibilityNotice;
        // Whether an application identity is an X selection terminal (PRIMARY and Shift+Insert; no Ctrl+V at all).
        std::function<bool(const QString& identity)> isSelectionTerminal;
    };

    PasteBack(platform::Clipboard& clipboard, platform::Keyboard& keyboard, platform::DesktopWindows& windows,
              platform::FieldReader& fields, Hooks hooks);

    // The current content; std::nullopt when it is concealed or transient (never copied, never put back).
    std::optional<Snapshot> capture();
    // Takes the clipboard with the snapshot's content (an empty snapshot clears it). The caller notes the write.
    void restore(const Snapshot& snapshot);

    // Waits until no modifier is held (at most modifierWait), pauses, then posts the paste keystroke to the active
    // window, provided it is still `target` (0: whatever is active). An X selection terminal pastes the PRIMARY
    // selection: the clipboard's text is put there and Shift+Insert posted. False when nothing was posted.
    QCoro::Task<bool> paste(quint32 target = 0);
    // Posts Ctrl+A, then pauses.
    QCoro::Task<> selectAll();
    // After a paste into `target`: once the target's client has read the pasted content (other clients' reads, a
    // clipboard manager's, do not count; 0: any client's) or restoreBound passed, and no earlier than restoreFloor,
    // and only while the change count is still `changeCount`, restores the snapshot and runs `afterRestore` (the
    // watcher's noteOwnWrite). True when it restored. A PRIMARY selection lent to an X selection terminal's paste
    // goes back at the same time, unless something else was selected since.
    QCoro::Task<bool> restoreLater(Snapshot snapshot, qint64 changeCount, std::function<void()> afterRestore,
                                   quint32 target = 0);

    // Once per user: when assistive technologies are off, the notice that tells how to turn them on.
    void askAccessibilityOnce();

private:
    // What an X selection terminal's paste put on PRIMARY, and what PRIMARY held before.
    struct LentSelection {
        QString pasted;
        std::optional<QString> before;
    };

    void returnSelection();

    platform::Clipboard& m_clipboard;
    platform::Keyboard& m_keyboard;
    platform::DesktopWindows& m_windows;
    platform::FieldReader& m_fields;
    Hooks m_hooks;
    std::optional<LentSelection> m_lentSelection;
};

} // namespace vantrop
