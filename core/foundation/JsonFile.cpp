#include "core/foundation/JsonFile.h"

#include "core/foundation/JSONParser.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace vantrop {
namespace {

[[noreturn]] void failWriting(const QString& path, const QFileDevice& file, int error)
{
    throw std::filesystem::filesystem_error(("cannot write file: " + file.errorString()).toStdString(),
                                            std::filesystem::path(QFile::encodeName(path).toStdString()),
                                            std::error_code(error != 0 ? error : EIO, std::generic_category()));
}

} // namespace

void JsonFile::write(const JSONValue& value, const QString& path)
{
    const QByteArray bytes = value.data();
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        failWriting(path, file, errno);
    // Applies to the temporary file, and so to the file that replaces the target.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        const int error = errno;
        file.cancelWriting();
        failWriting(path, file, error);
    }
    errno = 0;
    if (file.write(bytes) != bytes.size()) {
        const int error = errno;
        file.cancelWriting();
        failWriting(path, file, error);
    }
    errno = 0;
    if (!file.commit())
        failWriting(path, file, errno);
}

std::optional<JSONValue> JsonFile::read(const QString& path)
{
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

} // namespace vantrop
