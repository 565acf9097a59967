/*
 * Replaces a file so that readers see either the old content or the new, never a part of it. The
 * bytes go to a temporary file beside the target, are flushed to disk and then renamed over it. A
 * failure before the rename throws, and the temporary's destructor cleans up. Temporaries left
 * behind by a process that ended midway are found by their name pattern and removed separately.
 */
#include "platform/posix/ReplaceFile.h"

#include "platform/posix/WriteAll.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace vantrop::platform {
namespace {

// An error number of 0 would read as success in the exception, so EIO stands in for it.
[[noreturn]] void failWriting(const QString& path, const char* what, int error)
{
    throw std::filesystem::filesystem_error(std::string("cannot write file: ") + what,
                                            std::filesystem::path(QFile::encodeName(path).toStdString()),
                                            std::error_code(error != 0 ? error : EIO, std::generic_category()));
}

// Closes and removes a temporary file unless released.
class TemporaryFile {
public:
    explicit TemporaryFile(QByteArray path) : m_path(std::move(path)) {}
    ~TemporaryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.isEmpty())
            ::unlink(m_path.constData());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool open()
    {
        // Fills in the six X characters in place, so path() afterwards gives the name really
        // created.
        m_fd = ::mkostemp(m_path.data(), O_CLOEXEC); // mode 0600
        if (m_fd < 0)
            m_path.clear();
        return m_fd >= 0;
    }
    int fd() const { return m_fd; }
    const QByteArray& path() const { return m_path; }
    bool close()
    {
        // The descriptor is given up before closing, so the destructor does not close it again,
        // even when this close reports an error.
        const int fd = std::exchange(m_fd, -1);
        return ::close(fd) == 0;
    }
    void release() { m_path.clear(); }

private:
    QByteArray m_path;
    int m_fd = -1;
};

// Makes the rename itself durable where possible; failures are ignored, as the new content is
// already in place.
void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void replaceFile(const QString& path, QByteArrayView bytes)
{
    const QByteArray target = QFile::encodeName(path);
    TemporaryFile temporary(target + replaceFileTemporaryInfix + "XXXXXX");
    if (!temporary.open())
        failWriting(path, "cannot create a temporary file", errno);
    if (!writeAll(temporary.fd(), bytes))
        failWriting(path, "write failed", errno);
    // Must come before the rename: otherwise a crash could leave the target's name on a file whose
    // data never reached the disk.
    if (::fsync(temporary.fd()) != 0)
        failWriting(path, "flush failed", errno);
    if (!temporary.close())
        failWriting(path, "close failed", errno);
    if (::rename(temporary.path().constData(), target.constData()) != 0)
        failWriting(path, "cannot replace the file", errno);
    // The temporary name no longer exists after the rename, so the destructor must not unlink it.
    temporary.release();
    syncFolder(QFile::encodeName(QFileInfo(path).absolutePath()));
}

void removeReplaceTemporaries(const QString& path, const std::optional<QDateTime>& cutoff)
{
    const QFileInfo info(path);
    const QString prefix = info.fileName() + QLatin1String(replaceFileTemporaryInfix);
    QDir folder = info.absoluteDir();
    // Names are compared here rather than through a name filter: a filter is a regular expression, compiled at every
    // start, and it would also match other spellings of the name.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        // The 6 is the length of the part mkostemp fills in; longer names that merely begin with
        // the prefix are left alone.
        if (name.size() != prefix.size() + 6 || !name.startsWith(prefix))
            continue;
        // Without a cutoff every match goes; with one, a file modified at or after it stays.
        if (!cutoff || QFileInfo(folder.filePath(name)).lastModified().toUTC() < *cutoff)
            folder.remove(name);
    }
}

} // namespace vantrop::platform
