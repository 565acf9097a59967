/*
 * Right-clicks a process's tray icon and waits for its popup menu to be announced, up to four
 * times under one deadline.
 */
#include "support/e2e/TrayMenu.h"

#include <QDeadlineTimer>

namespace vantrop::test {

using namespace std::chrono_literals;

std::optional<AccessibleObject> openTrayMenu(X11Desktop& desktop, const AccessibleEvents& events, qint64 pid,
                                             std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    const AccessibleObject::Query popup(QStringLiteral("popup menu"));
    for (int attempt = 0; attempt < 4 && !deadline.hasExpired(); ++attempt) {
        // Looked up again for each attempt, with only the time that is left.
        const std::optional<X11Desktop::Window> icon =
            desktop.waitForTrayIcon(pid, std::chrono::milliseconds(deadline.remainingTime()));
        if (!icon)
            return std::nullopt;
        desktop.click(*icon, X11Desktop::Button::right);
        // This wait is a full second whatever remains, so the last attempt can outlast the
        // deadline.
        if (std::optional<AccessibleObject> menu = events.waitFor(pid, popup, 1s))
            return menu;
    }
    return std::nullopt;
}

} // namespace vantrop::test
