/*
 * Keeps the end of the wait as a point on the injected clock and derives the whole seconds from it
 * at each refresh, so late ticks add no drift.
 */
#include "app/signin/ResendCountdown.h"

#include <algorithm>

namespace vantrop {

ResendCountdown::ResendCountdown(MonotonicClock clock, std::function<bool()> shown, QObject* parent)
    : QObject(parent), m_clock(std::move(clock)), m_shown(std::move(shown))
{
    m_tick.setInterval(std::chrono::seconds(1));
    connect(&m_tick, &QTimer::timeout, this, &ResendCountdown::refresh);
}

void ResendCountdown::restart(qint64 seconds)
{
    // Sets the end point alone; the number and the tick follow at the next refresh().
    m_resendAt = m_clock() + std::chrono::seconds(std::max<qint64>(0, seconds));
}

void ResendCountdown::refresh()
{
    int seconds = 0;
    if (m_resendAt) {
        const auto left = *m_resendAt - m_clock();
        // Rounding up keeps 0 for the end itself: 1.2 s left gives 2, 0.3 s gives 1.
        if (left > std::chrono::steady_clock::duration::zero())
            seconds = int(std::chrono::ceil<std::chrono::seconds>(left).count());
    }
    if (seconds != m_resendSeconds) {
        m_resendSeconds = seconds;
        Q_EMIT resendSecondsChanged();
    }
    // The tick runs only while a code page counts down.
    if (seconds > 0 && m_shown()) {
        if (!m_tick.isActive())
            m_tick.start();
    } else {
        m_tick.stop();
    }
}

} // namespace vantrop
