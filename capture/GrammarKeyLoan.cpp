#include "capture/GrammarKeyLoan.h"

namespace vantrop {

GrammarKeyLoan::GrammarKeyLoan(Duration length) : m_length(length) {}

bool GrammarKeyLoan::update(bool commandHeld, bool cDown, TimePoint now)
{
    if (!commandHeld) {
        end();
        return false;
    }
    if (fired) {
        return false;
    }
    const bool started = !since.has_value();
    since = now;
    cLetGo = !cDown;
    return started;
}

void GrammarKeyLoan::noteC(bool down)
{
    if (isRunning() && !down) {
        cLetGo = true;
    }
}

bool GrammarKeyLoan::isExpired(bool commandHeld, TimePoint now) const
{
    if (!since) {
        return false;
    }
    if (!commandHeld) {
        return true;
    }
    return now - *since >= (fired ? usedLength : m_length);
}

bool GrammarKeyLoan::use(TimePoint now)
{
    if (fired) {
        return false;
    }
    since = now;
    fired = true;
    return true;
}

void GrammarKeyLoan::end()
{
    since.reset();
    fired = false;
    cLetGo = false;
}

} // namespace vantrop
