// The waiting time before a new e-mailed code may be asked for.
#pragma once

#include "core/foundation/Clock.h"

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

namespace vantrop {

// Main thread only. Ticks once a second while `shown` holds and time is left.
class ResendCountdown : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of the sign-in pages' model")
    Q_PROPERTY(int resendSeconds READ resendSeconds NOTIFY resendSecondsChanged FINAL)
public:
    ResendCountdown(MonotonicClock clock, std::function<bool()> shown, QObject* parent = nullptr);

    // When a new code may be asked for; none: at once (the distant past).
    std::optional<std::chrono::steady_clock::time_point> resendAt() const { return m_resendAt; }
    // Whole seconds until a new code may be asked for, rounded up; 0 once it may.
    int resendSeconds() const { return m_resendSeconds; }
    // Whether the waiting time is not over yet.
    bool waiting() const { return m_resendAt && m_clock() < *m_resendAt; }
    // A code was sent: a new one may be asked for after `seconds` (none below 0).
    void restart(qint64 seconds);
    // Recomputes resendSeconds from the clock.
    void refresh();

Q_SIGNALS:
    void resendSecondsChanged();

private:
    MonotonicClock m_clock;
    std::function<bool()> m_shown;
    std::optional<std::chrono::steady_clock::time_point> m_resendAt;
    int m_resendSeconds = 0;
    QTimer m_tick;
};

} // namespace vantrop
