#include "app/desktop/PasteboardWatcher.h"

#include "core/foundation/Log.h"
#include "platform/x11/KeyCodes.h"

namespace vantrop {

PasteboardWatcher::PasteboardWatcher(platform::Clipboard& clipboard, platform::Keyboard& keyboard,
                                     CopyGestures& gestures, Hooks hooks, MonotonicClock clock)
    : m_clipboard(clipboard), m_keyboard(keyboard), m_gestures(gestures), m_hooks(std::move(hooks)),
      m_clock(std::move(clock)), m_lastCount(clipboard.changeCount())
{
    connect(&m_timer, &QTimer::timeout, this, &PasteboardWatcher::tick);
    const bool clipboardNotifies = m_clipboard.setChangeHandler([this] { wake(); });
    const bool keyboardNotifies = m_keyboard.setModifierHandler([this] { wake(); });
    m_canPark = clipboardNotifies && keyboardNotifies;
}

PasteboardWatcher::~PasteboardWatcher()
{
    m_clipboard.setChangeHandler({});
    m_keyboard.setModifierHandler({});
}

void PasteboardWatcher::wake()
{
    if (!isParked() || m_wakeQueued)
        return;
    m_wakeQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_wakeQueued = false;
        if (isParked())
            tick();
    });
}

void PasteboardWatcher::setWatching(bool on)
{
    if (on) {
        if (m_watching)
            return;
        m_lastCount = m_clipboard.changeCount();
        schedulePoll(idleInterval);
        return;
    }
    m_watching = false;
    m_parked = false;
    m_interval = std::chrono::milliseconds(0);
    m_timer.stop();
    m_gestures.reset();
    updateGrammarKey();
}

void PasteboardWatcher::noteOwnWrite()
{
    const qint64 count = m_clipboard.changeCount();
    if (!m_ownCounts.contains(count))
        m_ownCounts.append(count);
    while (m_ownCounts.size() > ownCountsKept)
        m_ownCounts.removeFirst();
}

void PasteboardWatcher::schedulePoll(std::chrono::milliseconds interval)
{
    if (!m_watching && interval != idleInterval)
        return; // only the idle interval starts a stopped watcher
    if (m_watching && interval == m_interval)
        return;
    m_watching = true;
    m_interval = interval;
    if (interval == idleInterval && m_canPark) {
        m_timer.stop();
        m_parked = true;
        return;
    }
    m_parked = false;
    // Idle polls may be coalesced with other wake-ups; fast ones keep to time.
    m_timer.setTimerType(interval < std::chrono::milliseconds(20) ? Qt::PreciseTimer : Qt::CoarseTimer);
    m_timer.start(interval);
}

void PasteboardWatcher::updateGrammarKey()
{
    const bool wanted = m_gestures.grammarKeyActive();
    if (wanted == m_keyHeld)
        return;
    if (!wanted) {
        if (m_hooks.borrowKey)
            m_hooks.borrowKey(false);
        m_keyHeld = false;
        return;
    }
    if (m_hooks.borrowKey && m_hooks.borrowKey(true)) {
        m_keyHeld = true;
        m_grammarKeyTaken = false;
        return;
    }
    m_gestures.dropGrammarKey();
    if (!m_grammarKeyTaken)
        Log::warn(QStringLiteral("grammar.key"), QStringLiteral("⌘G is held by another app"));
    m_grammarKeyTaken = true;
}

void PasteboardWatcher::tick()
{
    const CopyGestures::TimePoint now = m_clock();
    const bool commandHeld = m_keyboard.commandDown();
    // The C key matters only while Ctrl is down or a gesture is under way; idle polls skip the round trip.
    const bool cDown = (commandHeld || m_gestures.isPending(now)) && m_keyboard.keyDown(platform::VirtualKey::c);

    const qint64 count = m_clipboard.changeCount();
    if (count != m_lastCount) {
        const int delta = static_cast<int>(count - m_lastCount);
        m_lastCount = count;
        const bool ignored = m_ownCounts.contains(count) || (m_hooks.applicationActive && m_hooks.applicationActive());
        if (m_gestures.pasteboardChanged(delta, commandHeld, cDown, ignored, now)) {
            updateGrammarKey();
            if (m_hooks.onGesture)
                m_hooks.onGesture();
        } else if (m_gestures.missed()) {
            Log::info(QStringLiteral("copycopy.miss"), *m_gestures.missed());
        }
    }
    if (m_gestures.keysPolled(commandHeld, cDown, now)) {
        Log::info(QStringLiteral("copycopy.keys"), QStringLiteral("second C without a write"));
        updateGrammarKey();
        if (m_hooks.onGesture)
            m_hooks.onGesture();
    }
    updateGrammarKey();
    if (!m_watching)
        return; // a hook stopped the watcher
    schedulePoll(m_gestures.isPending(now) || commandHeld ? fastInterval : idleInterval);
}

} // namespace vantrop
