/*
 * Requests the focus for a window and then polls, since a request that was sent does not yet mean
 * that the window is active.
 */
#include "app/shell/TargetWindow.h"

#include "core/foundation/Async.h"

#include <QElapsedTimer>

namespace vantrop {

QCoro::Task<bool> TargetWindow::reactivate(platform::DesktopWindows& windows, quint32 window,
                                           std::chrono::milliseconds limit)
{
    if (window == 0 || !windows.applicationOf(window))
        co_return false;
    if (windows.activeWindow() == window)
        co_return true;
    if (!windows.activate(window))
        co_return false;
    QElapsedTimer waited;
    waited.start();
    // The limit is tested before each sleep, so the wait can overrun it by about one poll.
    while (waited.elapsed() < limit.count()) {
        co_await sleepFor(poll);
        if (windows.activeWindow() == window)
            co_return true;
    }
    co_return false;
}

} // namespace vantrop
