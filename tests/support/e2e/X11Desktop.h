// The desktop session's X server seen from outside, as the user's tools see it: top-level windows by process,
// WM_CLASS or title, the XEmbed system tray and the icons docked in it, and the pointer driven with XTest. Keys are
// typed with DesktopKeys. A connection of its own; every call answers what the server holds at that moment.
//
//     test::X11Desktop desktop;
//     const auto icon = desktop.waitForTrayIcon(app.pid(), 5s);      // docked and mapped
//     ASSERT_TRUE(icon);
//     desktop.click(*icon, test::X11Desktop::Button::right);          // its menu pops up
//     const auto window = desktop.waitForWindow(test::X11Desktop::Query::ofProcess(app.pid()).andTitle(u"Sign in"_s),
//     5s);
#pragma once

#include "support/DesktopPointer.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace vantrop::test {

// The tray the session runs (scripts/with-desktop.sh, VANTROP_TRAY): an XEmbed tray or a StatusNotifierItem host.
enum class TrayKind { xembed, statusNotifier, none };
TrayKind sessionTray();

class X11Desktop {
public:
    struct Window {
        quint32 id = 0;
        QRect geometry;        // root coordinates (the server's pixels)
        bool viewable = false; // mapped, and so are its ancestors
        qint64 pid = 0;        // _NET_WM_PID, 0 when unset
        QString title;         // _NET_WM_NAME, else WM_NAME
        QString instance;      // WM_CLASS
        QString windowClass;
    };

    // Unset fields match anything; the title matches when it contains the text.
    struct Query {
        qint64 pid = 0;
        QString windowClass; // WM_CLASS class or instance, exactly
        QString title;
        bool viewableOnly = true;

        static Query ofProcess(qint64 pid) { return Query().andProcess(pid); }
        static Query ofClass(const QString& windowClass) { return Query().andClass(windowClass); }
        static Query titled(const QString& title) { return Query().andTitle(title); }
        Query andProcess(qint64 p) const { return with(&Query::pid, p); }
        Query andClass(const QString& c) const { return with(&Query::windowClass, c); }
        Query andTitle(const QString& t) const { return with(&Query::title, t); }
        Query includingHidden() const { return with(&Query::viewableOnly, false); }

    private:
        template <typename T, typename V> Query with(T Query::*field, const V& value) const
        {
            Query q = *this;
            q.*field = value;
            return q;
        }
    };

    using Button = DesktopPointer::Button;

    X11Desktop(); // throws std::runtime_error without a display
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    std::optional<Window> window(quint32 id);
    // The window manager's client windows (_NET_CLIENT_LIST) that match, in stacking order of the list.
    std::vector<Window> windows(const Query& query);
    std::optional<Window> waitForWindow(const Query& query, std::chrono::milliseconds timeout);
    // The viewable top-level windows of the process that the window manager does not manage (override-redirect:
    // tooltips, pills, menus), in stacking order.
    std::vector<Window> unmanagedWindows(qint64 pid);
    // The window that has the input focus, or its client window when the focus is on a child.
    std::optional<Window> focusedWindow();

    // The owner of _NET_SYSTEM_TRAY_S<screen>, 0 when no XEmbed tray runs.
    quint32 trayManager();
    // The icon window of the process docked in the tray: a window of the tray's top-level tree with _XEMBED_INFO
    // and the process's _NET_WM_PID.
    std::optional<Window> trayIcon(qint64 pid);
    // Waits until that icon is docked, viewable and placed (its geometry held for 150 ms).
    std::optional<Window> waitForTrayIcon(qint64 pid, std::chrono::milliseconds timeout);

    // XTest: pointer to the point (root coordinates), press and release there; a window is clicked in the centre of
    // where it is now.
    void moveTo(QPoint point);
    void click(QPoint point, Button button = Button::left);
    void click(const Window& window, Button button = Button::left);
    // XTest: a press at `from`, the pointer moved to `to` in `steps` even steps, and the release there.
    void drag(QPoint from, QPoint to, int steps = 12, Button button = Button::left);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace vantrop::test
