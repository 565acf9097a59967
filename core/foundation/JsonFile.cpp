/*
 * Loads and replaces JSON files, leaving the replacement and the clean-up of temporary files to
 * the platform layer, and turns open, read and parse failures into an empty result.
 */
#include "core/foundation/JsonFile.h"

#include "core/foundation/JSONParser.h"
#include "platform/posix/ReplaceFile.h"

#include <QDateTime>
#include <QFile>

#include <optional>

namespace vantrop {

void JsonFile::write(const JSONValue& value, const QString& path)
{
    platform::replaceFile(path, value.data());
}

std::optional<JSONValue> JsonFile::read(const QString& path)
{
    // Runs before the open, so leftovers go even when the file itself is missing.
    removeStaleTemporaries(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before an error, so a partial read shows only here.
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
    platform::removeReplaceTemporaries(path, QDateTime::currentDateTimeUtc().addSecs(-60));
}

void JsonFile::removeTemporaries(const QString& path)
{
    platform::removeReplaceTemporaries(path);
}

} // namespace vantrop
