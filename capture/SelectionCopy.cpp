/*
 * Runs a copy as a coroutine: wait for released keys, save the pasteboard, post the keystroke,
 * then poll the change counter. The result holds the snapshot and the final count, which restore()
 * compares before writing back.
 */
#include "capture/SelectionCopy.h"

#include <utility>

namespace vantrop {

SelectionCopy::SelectionCopy(CopyOutcome outcome) : m_outcome(outcome) {}

SelectionCopy::SelectionCopy(CopyOutcome outcome, std::shared_ptr<SelectionKeys> keys,
                             std::optional<platform::ClipboardSnapshot> saved, qint64 count)
    : m_outcome(outcome), m_keys(std::move(keys)), m_saved(std::move(saved)), m_count(count)
{}

QCoro::Task<SelectionCopy> SelectionCopy::copy(std::shared_ptr<SelectionKeys> keys)
{
    if (keys->keysHeld()) {
        std::chrono::milliseconds waited{0};
        for (;;) {
            co_await keys->sleep(pollInterval);
            if (!keys->keysHeld()) {
                break;
            }
            // Adds up the requested sleeps, not measured time: 67 polls of 15 ms reach 1005 and
            // end the wait.
            waited += pollInterval;
            if (waited >= keysWait) {
                co_return SelectionCopy(CopyOutcome::keysHeld);
            }
        }
    }

    // Both reads must precede the keystroke, or the snapshot could hold the new selection and the
    // count could already include its write.
    std::optional<platform::ClipboardSnapshot> saved = keys->snapshot();
    const qint64 before = keys->changeCount();
    if (!keys->postCopy()) {
        co_return SelectionCopy(CopyOutcome::unchanged);
    }
    if (keys->changeCount() == before) {
        std::chrono::milliseconds waited{0};
        for (;;) {
            co_await keys->sleep(pollInterval);
            if (keys->changeCount() != before) {
                break;
            }
            waited += pollInterval;
            if (waited >= changeWait) {
                co_return SelectionCopy(CopyOutcome::unchanged);
            }
        }
    }
    co_await keys->sleep(settleDelay); // lets the front application finish writing
    // Read after the delay, so late writes of this same copy do not look like newer ones to
    // restore().
    const qint64 count = keys->changeCount();
    co_return SelectionCopy(CopyOutcome::copied, std::move(keys), std::move(saved), count);
}

bool SelectionCopy::restore()
{
    if (!m_keys || !m_saved.has_value() || m_restored) {
        return false;
    }
    // Set before the count check, so a refused attempt also uses up the single restore.
    m_restored = true;
    if (m_keys->changeCount() != m_count) {
        return false; // a newer write is left alone
    }
    m_keys->restore(*m_saved);
    return true;
}

} // namespace vantrop
