// The process's CPU time, and what it spends while its event loop runs idle.
#pragma once

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <ctime>

namespace vantrop::bench {

inline double cpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// CPU time spent while the event loop runs idle for the given time.
inline double idleCpu(std::chrono::milliseconds stretch)
{
    QEventLoop loop;
    QTimer::singleShot(stretch, &loop, &QEventLoop::quit);
    const double start = cpuMilliseconds();
    loop.exec();
    return cpuMilliseconds() - start;
}

} // namespace vantrop::bench
