#include "core/foundation/JsonFile.h"

#include "core/foundation/JSONParser.h"
#include "platform/posix/ReplaceFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace vantrop {
namespace {

// Removes the temporary files of the file's saves last modified before the cutoff (all without one).
void removeTemporariesBefore(const QString& path, const std::optional<QDateTime>& cutoff)
{
    const QFileInfo info(path);
    const QString prefix = info.fileName() + QLatin1String(platform::replaceFileTemporaryInfix);
    QDir folder = info.absoluteDir();
    // Names are compared here rather than through a name filter: a filter is a regular expression, compiled at every
    // start, and it would also match other spellings of the name.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.size() != prefix.size() + 6 || !name.startsWith(prefix))
            continue;
        if (!cutoff || QFileInfo(folder.filePath(name)).lastModified().toUTC() < *cutoff)
            folder.remove(name);
    }
}

} // namespace

void JsonFile::write(const JSONValue& value, const QString& path)
{
    platform::replaceFile(path, value.data());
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
