// The windows of other applications on the X11 desktop, through the window manager's EWMH properties.
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace vantrop::platform {

// A running application as the desktop knows it by one of its top-level windows.
struct RunningApplication {
    QString name;     // the WM_CLASS class as the application spells it
    QString identity; // the WM_CLASS class in lower case: the application's identity
    qint64 pid = 0;   // _NET_WM_PID; 0 when the window does not say
    quint32 window = 0;

    bool operator==(const RunningApplication&) const = default;
};

// Main thread only; every call is a bounded round trip to the X server.
class DesktopWindows {
public:
    virtual ~DesktopWindows() = default;
    // The window manager's active window (_NET_ACTIVE_WINDOW); 0 when none or without X11.
    virtual quint32 activeWindow() = 0;
    // The application of a top-level window; std::nullopt when the window is gone or has no WM_CLASS.
    virtual std::optional<RunningApplication> applicationOf(quint32 window) = 0;
    // The application of the active window.
    virtual std::optional<RunningApplication> activeApplication() = 0;
    // Asks the window manager to activate the window; false when the request could not be sent.
    virtual bool activate(quint32 window) = 0;
};

// The frames (root coordinates, the server's pixels) of the viewable windows of _NET_CLIENT_LIST the window manager
// keeps above normal ones (_NET_WM_STATE_ABOVE, or the dock type of panels and trays), leaving out `except`; empty
// without X11. Main thread only; bounded round trips on Qt's connection.
QList<QRect> windowsKeptAbove(quint32 except);

// The X11 implementation on Qt's connection; calls answer 0, std::nullopt or false without X11.
std::unique_ptr<DesktopWindows> makeX11DesktopWindows();

} // namespace vantrop::platform
