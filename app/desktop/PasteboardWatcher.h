// Notices the user's copy gestures in other applications from the clipboard's change count and the key state.
#pragma once

#include "capture/CopyGestures.h"
#include "core/foundation/Clock.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/x11/Keyboard.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace vantrop {

// One per process, main thread only. It never reads clipboard contents. Where the clipboard and the keyboard
// announce their changes (X11 does, through XFixes and XKB), the idle poll is parked and the next change wakes it:
// an idle poll finds nothing to do unless one of them changed.
class PasteboardWatcher : public QObject {
public:
    static constexpr std::chrono::milliseconds idleInterval{50};
    static constexpr std::chrono::milliseconds fastInterval{10};
    static constexpr int ownCountsKept = 8;

    struct Hooks {
        std::function<void()> onGesture;         // a double copy fired
        std::function<void()> onGrammar;         // the lent grammar key fired (called by the shell)
        std::function<bool(bool)> borrowKey;     // grabs (true) or releases (false) Ctrl+G; false when taken
        std::function<bool()> applicationActive; // one of our windows is active: copies there are never gestures
    };

    PasteboardWatcher(platform::Clipboard& clipboard, platform::Keyboard& keyboard, CopyGestures& gestures, Hooks hooks,
                      MonotonicClock clock = systemMonotonicClock());
    ~PasteboardWatcher() override;
    PasteboardWatcher(const PasteboardWatcher&) = delete;
    PasteboardWatcher& operator=(const PasteboardWatcher&) = delete;

    // On: starts polling at the idle interval (nothing when already watching). Off: stops, resets the gestures and
    // releases a lent key; the memory of own writes stays.
    void setWatching(bool on);
    bool isWatching() const { return m_watching; }
    std::chrono::milliseconds interval() const { return m_interval; }
    // Whether the idle poll waits for a change instead of a timer.
    bool isParked() const { return m_watching && m_parked; }

    // The clipboard's current count is our own write: it never counts as the user's copy.
    void noteOwnWrite();
    // Re-times the poll; a stopped watcher starts only for the idle interval.
    void schedulePoll(std::chrono::milliseconds interval);
    // Grabs or releases the lent key to match the gestures.
    void updateGrammarKey();
    // One poll (the timer's).
    void tick();

    CopyGestures& gestures() { return m_gestures; }
    const Hooks& hooks() const { return m_hooks; }

private:
    platform::Clipboard& m_clipboard;
    platform::Keyboard& m_keyboard;
    CopyGestures& m_gestures;
    Hooks m_hooks;
    MonotonicClock m_clock;
    qint64 m_lastCount = 0;
    QList<qint64> m_ownCounts; // oldest first
    QTimer m_timer;
    std::chrono::milliseconds m_interval{0};
    bool m_watching = false;
    bool m_canPark = false; // both the clipboard and the keyboard announce their changes
    bool m_parked = false;
    bool m_wakeQueued = false;

    void wake();
    bool m_keyHeld = false;
    bool m_grammarKeyTaken = false;
};

} // namespace vantrop
