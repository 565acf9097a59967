#include "platform/posix/XdgFolders.h"

#include <QDir>

namespace vantrop::platform {

QString xdgConfigHome()
{
    const QString value = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(QDir::homePath() + QLatin1String("/.config"));
}

QStringList xdgConfigDirs()
{
    QStringList dirs;
    for (const QString& entry : qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(entry))
            dirs.append(QDir::cleanPath(entry));
    }
    if (dirs.isEmpty())
        dirs.append(QStringLiteral("/etc/xdg"));
    return dirs;
}

} // namespace vantrop::platform
