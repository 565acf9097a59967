// Keeps the application reachable on a desktop that shows no status icons.
#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>

namespace vantrop {

// Main thread only. Asks present() at the start and every `every` after; when no tray has been seen by the end of
// the grace time, calls missing() once for the process (the shell warns and opens a window with the application's
// menu). A tray seen once ends the checks.
class TrayCheck {
public:
    using Schedule = std::function<void(std::chrono::milliseconds, QObject*, std::function<void()>)>;
    struct Hooks {
        std::function<bool()> present;
        std::function<void()> missing;
    };
    static constexpr std::chrono::milliseconds every{500};
    static constexpr std::chrono::milliseconds grace{5000};

    TrayCheck(Hooks hooks, Schedule schedule, QObject* context);

    void start();
    bool finished() const { return m_finished; }

private:
    Hooks m_hooks;
    Schedule m_schedule;
    QPointer<QObject> m_context;
    std::chrono::milliseconds m_waited{0};
    bool m_started = false;
    bool m_finished = false;

    void check();
};

} // namespace vantrop
