// The value escapes shared by XDG desktop entries and KDE's configuration files.
#pragma once

#include <QString>
#include <QStringView>

namespace vantrop::platform {

// "\s", "\n", "\t", "\r" and "\\" unescaped; any other backslash sequence, and a backslash at the end, kept as written.
QString unescapeKeyFileValue(QStringView value);

} // namespace vantrop::platform
