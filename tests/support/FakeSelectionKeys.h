// The keys and pasteboard of a simulated copy, scripted against a manual clock: sleep() moves the clock instead of
// waiting, and the answers are functions of the clock's time.
//
//     test::ManualClock clock;
//     auto keys = std::make_shared<test::FakeSelectionKeys>(clock);
//     keys->heldUntil = std::chrono::milliseconds(45);           // keys released after three polls
//     keys->writesAt = {std::chrono::milliseconds(60)};           // the application writes 15 ms after the copy key
//     SelectionCopy copy = test::waitFor(SelectionCopy::copy(keys));
#pragma once

#include "capture/SelectionKeys.h"
#include "support/ManualClock.h"

#include <QString>

#include <qcorotask.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

namespace vantrop::test {

class FakeSelectionKeys final : public SelectionKeys {
public:
    using Duration = std::chrono::steady_clock::duration;

    explicit FakeSelectionKeys(ManualClock clock) : m_clock(clock), m_start(clock.now()) {}

    // Keys count as held while the elapsed time is below this (std::nullopt: never released).
    std::optional<Duration> heldUntil = Duration::zero();
    // The pasteboard's change count is baseCount plus the writes whose elapsed time has come.
    qint64 baseCount = 7;
    std::vector<Duration> writesAt;
    // What snapshot() answers before the application's first write (std::nullopt: concealed content or an empty
    // pasteboard), and once it has written the copied selection.
    std::optional<platform::ClipboardSnapshot> snapshotValue = textSnapshot("previous clipboard");
    std::optional<platform::ClipboardSnapshot> snapshotAfterWrite = textSnapshot("the copied selection");
    bool postSucceeds = true;
    // postCopy() schedules a write this long after the keystroke (std::nullopt: the application ignores it).
    std::optional<Duration> writeAfterPost;

    int keysHeldCalls = 0, changeCountCalls = 0, snapshotCalls = 0, postCalls = 0;
    std::vector<std::chrono::milliseconds> sleeps;
    std::optional<size_t> sleepsBeforePost; // sleeps.size() when postCopy() was called
    std::vector<platform::ClipboardSnapshot> restoredValues;

    static platform::ClipboardSnapshot textSnapshot(const char* text)
    {
        return {{{QStringLiteral("text/plain"), QByteArray(text)}}};
    }

    Duration elapsed() const { return m_clock.now() - m_start; }

    bool keysHeld() override
    {
        ++keysHeldCalls;
        return !heldUntil || elapsed() < *heldUntil;
    }
    qint64 changeCount() override
    {
        ++changeCountCalls;
        return baseCount + writes();
    }
    std::optional<platform::ClipboardSnapshot> snapshot() override
    {
        ++snapshotCalls;
        return writes() > 0 ? snapshotAfterWrite : snapshotValue;
    }
    void restore(const platform::ClipboardSnapshot& saved) override { restoredValues.push_back(saved); }
    bool postCopy() override
    {
        ++postCalls;
        sleepsBeforePost = sleeps.size();
        if (postSucceeds && writeAfterPost) {
            writesAt.push_back(elapsed() + *writeAfterPost);
        }
        return postSucceeds;
    }
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override
    {
        sleeps.push_back(duration);
        m_clock.advance(duration);
        co_return;
    }

private:
    qint64 writes() const
    {
        return std::count_if(writesAt.begin(), writesAt.end(), [&](Duration at) { return elapsed() >= at; });
    }

    ManualClock m_clock;
    std::chrono::steady_clock::time_point m_start;
};

} // namespace vantrop::test
