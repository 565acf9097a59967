/*
 * Opens a word checker once and shares it through one future guarded by the mutex: start() fills
 * it from a new thread, and otherwise opening() fills it in the caller's own thread.
 */
#include "capture/OpeningWordChecker.h"

namespace vantrop {

OpeningWordChecker::OpeningWordChecker(Open open) : m_open(std::move(open)) {}

OpeningWordChecker::~OpeningWordChecker()
{
    const std::lock_guard lock(m_mutex);
    if (m_opening.valid())
        m_opening.wait();
}

void OpeningWordChecker::start()
{
    const std::lock_guard lock(m_mutex);
    if (!m_opening.valid())
        m_opening =
            std::async(std::launch::async, [open = m_open] { return std::shared_ptr<WordChecker>(open()); }).share();
}

std::shared_future<std::shared_ptr<WordChecker>> OpeningWordChecker::opening() const
{
    const std::lock_guard lock(m_mutex);
    if (!m_opening.valid()) {
        std::promise<std::shared_ptr<WordChecker>> here;
        // The lock stays held while the dictionary opens here, so concurrent callers wait and then
        // share this one result.
        here.set_value(std::shared_ptr<WordChecker>(m_open()));
        m_opening = here.get_future().share();
    }
    return m_opening;
}

WordChecker* OpeningWordChecker::checker() const
{
    return opening().get().get();
}

bool OpeningWordChecker::isWord(const QString& text) const
{
    const WordChecker* found = checker();
    return found && found->isWord(text);
}

} // namespace vantrop
