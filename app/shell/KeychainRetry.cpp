#include "app/shell/KeychainRetry.h"

#include <algorithm>

namespace vantrop {

KeychainRetry::KeychainRetry(Hooks hooks, Schedule schedule, QObject* context)
    : m_hooks(std::move(hooks)), m_schedule(std::move(schedule)), m_context(context)
{}

void KeychainRetry::start()
{
    if (m_running || !m_hooks.pending())
        return;
    m_running = true;
    m_step = 0;
    schedule();
}

void KeychainRetry::nudge()
{
    if (!m_hooks.pending())
        return;
    m_running = true;
    m_step = 0;
    fire(++m_generation);
}

void KeychainRetry::schedule()
{
    const std::chrono::milliseconds pause = pauses[std::min(m_step, pauses.size() - 1)];
    ++m_step;
    const unsigned generation = m_generation;
    m_schedule(pause, m_context, [this, generation] { fire(generation); });
}

void KeychainRetry::fire(unsigned generation)
{
    if (generation != m_generation || !m_running)
        return;
    m_hooks.read();
    if (!m_hooks.pending()) {
        m_running = false;
        return;
    }
    schedule();
}

} // namespace vantrop
