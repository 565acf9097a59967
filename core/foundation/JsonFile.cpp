#include "core/foundation/JsonFile.h"

#include "core/foundation/JSONParser.h"
#include "platform/posix/WriteAll.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vantrop {
namespace {

// Temporary files of a save are "<name>.tmp-XXXXXX" beside the file.
constexpr const char* temporaryInfix = ".tmp-";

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
        m_fd = ::mkostemp(m_path.data(), O_CLOEXEC); // mode 0600
        if (m_fd < 0)
            m_path.clear();
        return m_fd >= 0;
    }
    int fd() const { return m_fd; }
    const QByteArray& path() const { return m_path; }
    bool close()
    {
        const int fd = std::exchange(m_fd, -1);
        return ::close(fd) == 0;
    }
    void release() { m_path.clear(); }

private:
    QByteArray m_path;
    int m_fd = -1;
};

void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Removes the temporary files of the file's saves last modified before the cutoff (all without one).
void removeTemporariesBefore(const QString& path, const std::optional<QDateTime>& cutoff)
{
    const QFileInfo info(path);
    const QString prefix = info.fileName() + QLatin1String(temporaryInfix);
    QDir folder = info.absoluteDir();
    const QFileInfoList found =
        folder.entryInfoList({prefix + QLatin1String("??????")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& item : found) {
        if (item.fileName().size() == prefix.size() + 6 && (!cutoff || item.lastModified().toUTC() < *cutoff))
            folder.remove(item.fileName());
    }
}

} // namespace

void JsonFile::write(const JSONValue& value, const QString& path)
{
    const QByteArray bytes = value.data();
    const QByteArray target = QFile::encodeName(path);
    // Every byte written, flushed to the disk and then renamed over the target: a full disk, a write error or a
    // crash leaves the old file as it was.
    TemporaryFile temporary(target + temporaryInfix + "XXXXXX");
    if (!temporary.open())
        failWriting(path, "cannot create a temporary file", errno);
    if (!platform::writeAll(temporary.fd(), bytes))
        failWriting(path, "write failed", errno);
    if (::fsync(temporary.fd()) != 0)
        failWriting(path, "flush failed", errno);
    if (!temporary.close())
        failWriting(path, "close failed", errno);
    if (::rename(temporary.path().constData(), target.constData()) != 0)
        failWriting(path, "cannot replace the file", errno);
    temporary.release();
    syncFolder(QFile::encodeName(QFileInfo(path).absolutePath()));
}

std::optional<JSONValue> JsonFile::read(const QString& path)
{
    removeStaleTemporaries(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    try {
        return JSONParser::parse(bytes);
    } catch (const JSONParseError&) {
        return std::nullopt;
    }
}

void JsonFile::removeStaleTemporaries(const QString& path)
{
    // A save takes milliseconds: a temporary file a minute old belongs to no save still running.
    removeTemporariesBefore(path, QDateTime::currentDateTimeUtc().addSecs(-60));
}

void JsonFile::removeTemporaries(const QString& path)
{
    removeTemporariesBefore(path, std::nullopt);
}

} // namespace vantrop
