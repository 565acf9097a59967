// Reads the keychain again while the session store answers "none" only because the keychain was locked, not running
// yet or gave no answer: the user who unlocks it later is signed in without a word.
#pragma once

#include <QObject>
#include <QPointer>

#include <array>
#include <chrono>
#include <functional>

namespace vantrop {

// Main thread only. Each read is asked after a pause that grows from 5 s to 30 s and then stays there; a change of
// the Secret Service (nudge) asks at once and starts the pauses over. Stops for good once pending() is false after a
// read (the store has read the keychain, with or without a session).
class KeychainRetry {
public:
    using Schedule = std::function<void(std::chrono::milliseconds, QObject*, std::function<void()>)>;
    struct Hooks {
        std::function<bool()> pending; // the store still waits for a readable keychain
        std::function<void()> read;    // reads again at once (a session found is announced by the store)
    };
    static constexpr std::array<std::chrono::seconds, 4> pauses{std::chrono::seconds(5), std::chrono::seconds(10),
                                                                std::chrono::seconds(20), std::chrono::seconds(30)};

    KeychainRetry(Hooks hooks, Schedule schedule, QObject* context);

    // Schedules the first read when pending(); nothing otherwise.
    void start();
    // The Secret Service appeared or one of its collections changed: reads now when pending().
    void nudge();
    bool running() const { return m_running; }

private:
    Hooks m_hooks;
    Schedule m_schedule;
    QPointer<QObject> m_context;
    bool m_running = false;
    std::size_t m_step = 0;
    unsigned m_generation = 0; // a nudge outdates the pause under way

    void schedule();
    void fire(unsigned generation);
};

} // namespace vantrop
