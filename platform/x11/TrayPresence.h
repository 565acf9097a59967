// Whether the desktop shows status icons at all.
#pragma once

namespace vantrop::platform::TrayPresence {

// A StatusNotifierItem host registered with the session bus's watcher (org.kde.StatusNotifierWatcher), or an XEmbed
// system tray owning _NET_SYSTEM_TRAY_S0 on the display; asked afresh at each call. False for neither (and off X11
// without a host).
bool hostPresent();

} // namespace vantrop::platform::TrayPresence
