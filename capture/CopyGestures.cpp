#include "capture/CopyGestures.h"

#include <utility>

namespace vantrop {

CopyGestures::CopyGestures(DoubleCopyDetector detector, GrammarKeyLoan loan, Duration keyRepeatDelay)
    : m_detector(std::move(detector)), m_loan(std::move(loan)), m_surelyPressed(keyRepeatDelay * 6 / 10)
{}

std::optional<CopyGestures::Duration> CopyGestures::gap(TimePoint now) const
{
    if (!m_detector.first) {
        return std::nullopt;
    }
    return now - *m_detector.first;
}

void CopyGestures::clearSequence()
{
    m_detector.first.reset();
    m_commandUpAt.reset();
    m_secondPressAt.reset();
}

void CopyGestures::endLoan()
{
    m_loan.end();
}

void CopyGestures::recordMiss(const QString& text, TimePoint first)
{
    if (m_missReportedFor == first) {
        return;
    }
    m_missReportedFor = first;
    m_missed = text;
}

bool CopyGestures::pasteboardChanged(int delta, bool commandHeld, bool cDown, bool ignored, TimePoint now)
{
    m_missed.reset();
    m_firedWithoutWrite = false;
    const Duration maxGap = m_detector.maxGap();
    const Duration minGap = m_detector.minGap();

    // The late write of a second press that the key sampling already saw.
    if (delta >= 1 && !ignored && m_secondPressAt) {
        if (const auto g = gap(now); g && *g <= maxGap) {
            clearSequence();
            endLoan();
            m_held = commandHeld;
            return true;
        }
    }
    if (!commandHeld) {
        m_held = false;
    }
    if (ignored || delta < 1 || m_held) {
        if (!commandHeld) {
            endLoan();
        }
        return false;
    }

    if (commandHeld) {
        if (m_commandUpAt) {
            clearSequence(); // released and pressed again: a new sequence
        }
        const auto g = gap(now);
        if (!g || *g > maxGap) {
            m_detector.first = now;
        } else if (!m_cLetGo) {
            if (*g < minGap) {
                return false; // a duplicate write of the same press
            }
            if (*g < shortestPress || *g >= m_surelyPressed) {
                recordMiss(missCHeld, *m_detector.first); // the key's auto-repeat
                return false;
            }
            m_detector.first.reset();
            endLoan();
            m_held = true;
            return true;
        } else if (*g >= minGap) {
            m_detector.first.reset();
            endLoan();
            m_held = true;
            return true;
        }
    } else {
        // The write arrived after the modifier was released.
        const auto g = gap(now);
        if (g && *g <= maxGap && (!m_commandUpAt || now - *m_commandUpAt <= commandUpGrace)) {
            if (*g >= minGap && (m_cLetGo || (*g >= shortestPress && *g < m_surelyPressed))) {
                clearSequence();
                endLoan();
                return true;
            }
        }
        if (g && *g <= maxGap && *g >= minGap) {
            recordMiss(missCommandUp, *m_detector.first);
        }
        m_detector.first.reset();
        m_commandUpAt.reset();
    }

    m_cLetGo = !cDown;
    m_loan.update(commandHeld, cDown, now);
    return false;
}

bool CopyGestures::keysPolled(bool commandHeld, bool cDown, TimePoint now)
{
    m_firedWithoutWrite = false;
    const Duration maxGap = m_detector.maxGap();
    const auto g = gap(now);
    const bool firstLive = g && *g <= maxGap;

    bool waiting = false;
    if (!m_secondPressAt) {
        if (commandHeld && cDown && m_cLetGo && !m_commandUpAt && !m_held && firstLive) {
            m_secondPressAt = now;
            waiting = true;
        }
    } else if (!firstLive) {
        m_secondPressAt.reset();
    } else if (now - *m_secondPressAt >= secondPressWait) {
        // A second press whose write never came.
        clearSequence();
        endLoan();
        m_held = commandHeld;
        m_firedWithoutWrite = true;
        return true;
    } else {
        waiting = true;
    }

    if (commandHeld) {
        if (m_commandUpAt) {
            clearSequence();
        }
    } else {
        m_held = false;
        if (!m_commandUpAt) {
            m_commandUpAt = now;
        }
        if (!waiting && (!firstLive || now - *m_commandUpAt > commandUpGrace)) {
            clearSequence();
        }
    }

    if (!cDown) {
        m_cLetGo = true;
    }

    if (m_loan.isRunning()) {
        m_loan.noteC(cDown);
        if (m_loan.isExpired(commandHeld, now)) {
            endLoan();
        }
    }
    return false;
}

bool CopyGestures::useGrammarKey(TimePoint now)
{
    if (!m_loan.isRunning() || m_loan.fired) {
        return false;
    }
    m_loan.since = now;
    m_loan.fired = true;
    m_held = true;
    clearSequence();
    return true;
}

bool CopyGestures::grammarKeyActive() const
{
    return m_loan.isActive();
}

bool CopyGestures::isPending(TimePoint now) const
{
    return m_detector.isPending(now) || m_loan.isRunning() || m_held;
}

void CopyGestures::reset()
{
    clearSequence();
    m_cLetGo = false;
    endLoan();
    m_held = false;
    m_missed.reset();
}

void CopyGestures::dropGrammarKey()
{
    endLoan();
}

} // namespace vantrop
