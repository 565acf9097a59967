/*
 * Settles the folders for local data and creates them; afterwards the file getters only join a
 * fixed name to the data folder. The constructor takes the caller's root or falls back to the XDG
 * base folders, then walks each path from the top down and makes what is missing. A failing system
 * call ends it with an exception.
 */
#include "core/foundation/AppPaths.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace vantrop {
namespace {

QString baseFolder(const char* variable, const QString& fallbackBelowHome)
{
    const QString value = qEnvironmentVariable(variable);
    // An unset variable reads as an empty string, so unset, empty and relative values all end in
    // the fallback below.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + fallbackBelowHome);
}

[[noreturn]] void fail(const QByteArray& path, int error)
{
    throw std::filesystem::filesystem_error("cannot create folder", std::filesystem::path(path.toStdString()),
                                            std::error_code(error, std::generic_category()));
}

bool isFolder(const QByteArray& path)
{
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates the folder and every missing parent with mode 0700 (whatever the umask); existing folders are kept.
void makeFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
    // Each slash, and the end of the path, closes one prefix: /a/b gives /a, then /a/b. Starting
    // at 1 skips the leading slash, so no empty prefix is tried.
    for (qsizetype end = 1; end <= native.size(); ++end) {
        if (end < native.size() && native.at(end) != '/')
            continue;
        const QByteArray prefix = native.left(end);
        if (isFolder(prefix))
            continue;
        if (::mkdir(prefix.constData(), 0700) != 0) {
            const int error = errno;
            // Another process may have made the folder since the check above, which is fine;
            // anything else under that name is reported as ENOTDIR.
            if (error == EEXIST && isFolder(prefix))
                continue;
            fail(native, error == EEXIST ? ENOTDIR : error);
        }
        if (::chmod(prefix.constData(), 0700) != 0)
            fail(native, errno);
    }
}

} // namespace

AppPaths::AppPaths(const std::optional<QString>& root)
{
    if (root) {
        this->root = QDir::cleanPath(*root);
        logs = this->root + QLatin1String("/logs");
    } else {
        this->root = baseFolder("XDG_DATA_HOME", QStringLiteral(".local/share")) + QLatin1String("/Vantrop");
        logs = baseFolder("XDG_STATE_HOME", QStringLiteral(".local/state")) + QLatin1String("/Vantrop/logs");
    }
    makeFolder(this->root);
    makeFolder(logs);
}

QString AppPaths::settingsFile() const
{
    return root + QLatin1String("/settings.json");
}

QString AppPaths::queueFile() const
{
    return root + QLatin1String("/queue.json");
}

QString AppPaths::signOutFile() const
{
    return root + QLatin1String("/signed-out.json");
}

QString AppPaths::recentFile() const
{
    return root + QLatin1String("/recent.json");
}

} // namespace vantrop
