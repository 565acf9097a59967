// The operating system's identification, from os-release.
#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

namespace vantrop::platform {

// The variables of the first readable file of paths (default /etc/os-release, then /usr/lib/os-release); empty
// when none is readable.
QHash<QString, QString> readOsRelease(const QStringList& paths = {});
// The variables of os-release text: KEY=value lines, values unquoted the shell's way (double quotes with \" \\ \$ \`
// escapes, single quotes, or bare words); malformed lines left out.
QHash<QString, QString> parseOsRelease(QByteArrayView text);

} // namespace vantrop::platform
