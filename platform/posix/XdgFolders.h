// The XDG base folders that the wrappers read (absolute values only, as the base-directory rules say).
#pragma once

#include <QString>
#include <QStringList>

namespace vantrop::platform {

// $XDG_CONFIG_HOME when it is absolute, else ~/.config; without a trailing slash.
QString xdgConfigHome();
// The absolute entries of $XDG_CONFIG_DIRS in order, else /etc/xdg.
QStringList xdgConfigDirs();

} // namespace vantrop::platform
