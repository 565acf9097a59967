/*
 * Repeats a check through the injected scheduler until a tray is seen or the grace time is used
 * up.
 */
#include "app/shell/TrayCheck.h"

namespace vantrop {

TrayCheck::TrayCheck(Hooks hooks, Schedule schedule, QObject* context)
    : m_hooks(std::move(hooks)), m_schedule(std::move(schedule)), m_context(context)
{}

void TrayCheck::start()
{
    if (m_started)
        return;
    m_started = true;
    check();
}

void TrayCheck::check()
{
    if (m_hooks.present()) {
        m_finished = true;
        return;
    }
    // Counts requested delays, not clock time: ten of 500 ms make 5000, so the eleventh check
    // gives up.
    if (m_waited >= grace) {
        m_finished = true;
        m_hooks.missing();
        return;
    }
    m_waited += every;
    m_schedule(every, m_context, [this] { check(); });
}

} // namespace vantrop
