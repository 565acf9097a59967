// The few X11 window properties Qt does not set for our panels and pills.
#pragma once

class QWindow;

namespace vantrop::platform::X11Window {

// Keeps the window out of taskbars and pagers (_NET_WM_STATE_SKIP_TASKBAR, _NET_WM_STATE_SKIP_PAGER), before it is
// mapped and while it is. Nothing off X11.
void skipTaskbarAndPager(QWindow& window);

// Shows the window on every virtual desktop (_NET_WM_STATE_STICKY), or only on the one it is on. Nothing off X11.
void setOnAllDesktops(QWindow& window, bool on);

// Keeps the window above every normal window (_NET_WM_STATE_ABOVE), or lets it stack like one. Nothing off X11.
void setAbove(QWindow& window, bool on);

// Offers the user only closing the window, through the Motif functions the window manager reads: no move, resize,
// minimise or maximise (the application places and sizes it). Call it again after a change of the window's flags,
// which rewrites those hints. Nothing off X11.
void offerOnlyClosing(QWindow& window);

// True when a compositing manager owns _NET_WM_CM_S<screen>, so translucent windows are drawn as such; true off
// X11, where no mask is needed.
bool compositing();

// Sends the requests queued for the X server now instead of when the event loop next runs, so that another client
// (a tray taking our icon) can act on them while this thread goes on with other work. Nothing off X11.
void flush();

} // namespace vantrop::platform::X11Window
