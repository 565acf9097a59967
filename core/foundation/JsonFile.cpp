#include "core/foundation/JsonFile.h"

#include "core/foundation/JSONParser.h"
#include "platform/posix/ReplaceFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vantrop {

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
    const QFileInfo info(path);
    const QString prefix = info.fileName() + QLatin1String(platform::replaceFileTemporaryInfix);
    QDir folder = info.absoluteDir();
    // A save takes milliseconds: a temporary file a minute old belongs to no save still running.
    const QDateTime cutoff = QDateTime::currentDateTimeUtc().addSecs(-60);
    const QFileInfoList found =
        folder.entryInfoList({prefix + QLatin1String("??????")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& item : found) {
        if (item.fileName().size() == prefix.size() + 6 && item.lastModified().toUTC() < cutoff)
            folder.remove(item.fileName());
    }
}

} // namespace vantrop
