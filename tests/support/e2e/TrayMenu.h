// The menu of a process's icon in the XEmbed tray, opened as a user opens it: a right click on the icon, then the
// popup read through AT-SPI events. A menu that closed a moment ago lets Qt ignore the next click, so the click is
// repeated (at most a few times, a second apart) until the popup shows.
//
//     test::AccessibleEvents events;   // before the program starts
//     ...
//     const auto menu = test::openTrayMenu(desktop, events, app.pid());
//     const auto quit = menu->find({u"menu item"_s, u"Quit"_s});
//     desktop.click(quit->extents().center());
#pragma once

#include "support/e2e/AccessibleTree.h"
#include "support/e2e/X11Desktop.h"

#include <chrono>
#include <optional>

namespace vantrop::test {

std::optional<AccessibleObject> openTrayMenu(X11Desktop& desktop, const AccessibleEvents& events, qint64 pid,
                                             std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));

} // namespace vantrop::test
