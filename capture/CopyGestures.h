// The gesture state machine behind the double copy and the lent grammar key, fed by the pasteboard watcher.
#pragma once

#include "capture/DoubleCopyDetector.h"
#include "capture/GrammarKeyLoan.h"

#include <QString>

#include <chrono>
#include <optional>

namespace vantrop {

// "Command" is the copy modifier (Ctrl on Linux), "C" the key of the copy shortcut. The machine keeps no timers and
// reads no clock: every time comes in as an argument. Main thread only.
//
// The watcher, at every sample: when the pasteboard's change count moved, pasteboardChanged(new - last, ...); then
// keysPolled(...); then it (un)registers the grammar key to match grammarKeyActive() and calls dropGrammarKey() when
// registering fails; it samples again soon (10 ms) while isPending(now) or the modifier is down, else after 50 ms.
class CopyGestures {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::steady_clock::duration;

    static constexpr Duration commandUpGrace = std::chrono::milliseconds(300);
    static constexpr Duration secondPressWait = std::chrono::milliseconds(350);
    static constexpr Duration shortestPress = std::chrono::milliseconds(50); // second press with C never released
    static inline const QString missCHeld = QStringLiteral("C held");
    static inline const QString missCommandUp = QStringLiteral("⌘ up");

    // Owns both parts. keyRepeatDelay: the system's key-repeat delay, read once at start.
    CopyGestures(DoubleCopyDetector detector, GrammarKeyLoan loan, Duration keyRepeatDelay);

    // A pasteboard write (the counter rose by delta); ignored for the application's own writes and while it is
    // active. True when it completed a double copy.
    bool pasteboardChanged(int delta, bool commandHeld, bool cDown, bool ignored, TimePoint now);
    // The key sample; true when the keys alone completed a double copy (a second press whose write never came).
    bool keysPolled(bool commandHeld, bool cDown, TimePoint now);
    // The lent key was pressed; true when the grammar action must run.
    bool useGrammarKey(TimePoint now);
    // Whether the grammar key must be registered now.
    bool grammarKeyActive() const;
    // Whether a gesture may be under way (sample fast).
    bool isPending(TimePoint now) const;
    // Forgets everything (the watcher stopped).
    void reset();
    // Ends the loan (registering the grammar key failed).
    void dropGrammarKey();

    const DoubleCopyDetector& detector() const { return m_detector; }
    const GrammarKeyLoan& loan() const { return m_loan; }
    bool held() const { return m_held; }
    bool firedWithoutWrite() const { return m_firedWithoutWrite; }
    // Why the last pasteboard change did not complete a double copy: missCHeld or missCommandUp; once per first copy.
    const std::optional<QString>& missed() const { return m_missed; }
    Duration surelyPressed() const { return m_surelyPressed; }

private:
    void clearSequence();
    void endLoan();
    void recordMiss(const QString& text, TimePoint first);
    std::optional<Duration> gap(TimePoint now) const;

    DoubleCopyDetector m_detector;
    GrammarKeyLoan m_loan;
    bool m_held = false;
    bool m_cLetGo = false;
    Duration m_surelyPressed;
    std::optional<TimePoint> m_commandUpAt;
    std::optional<TimePoint> m_secondPressAt;
    bool m_firedWithoutWrite = false;
    std::optional<QString> m_missed;
    std::optional<TimePoint> m_missReportedFor;
};

} // namespace vantrop
