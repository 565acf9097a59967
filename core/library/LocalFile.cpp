/*
 * Reads and replaces one JSON file without losing content it could not understand. load() and
 * refuse() only mark such a file as damaged; the next write() acts on the mark by renaming the
 * file before the new content takes its place.
 */
#include "core/library/LocalFile.h"

#include "core/foundation/JSONParser.h"
#include "core/foundation/JsonFile.h"
#include "core/foundation/Log.h"

#include <QFile>

#include <filesystem>
#include <system_error>

namespace vantrop {

std::optional<JSONValue> LocalFile::load()
{
    JsonFile::removeStaleTemporaries(m_path);
    QFile file(m_path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        refuse(QStringLiteral("unreadable"));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        refuse(QStringLiteral("unreadable"));
        return std::nullopt;
    }
    try {
        return JSONParser::parse(bytes);
    } catch (const std::exception&) {
        refuse(QStringLiteral("not JSON"));
        return std::nullopt;
    }
}

void LocalFile::refuse(const QString& reason)
{
    m_damaged = true;
    Log::warn(m_tag + QStringLiteral(".load"), reason);
}

void LocalFile::write(const JSONValue& value)
{
    if (m_damaged) {
        // The rename comes before the write, because afterwards the damaged content would already
        // be overwritten.
        const std::filesystem::path from(QFile::encodeName(m_path).toStdString());
        const std::filesystem::path to(QFile::encodeName(setAsidePath(m_path)).toStdString());
        std::error_code error;
        std::filesystem::rename(from, to, error);
        // A file that has vanished since the load leaves nothing to keep, so that error is passed
        // over. Any other one throws with the mark still set, and the next write tries the rename
        // again.
        if (error && error != std::errc::no_such_file_or_directory)
            throw std::filesystem::filesystem_error("cannot keep the damaged file", from, to, error);
        m_damaged = false;
    }
    JsonFile::write(value, m_path);
}

void LocalFile::writeCleared(const JSONValue& value)
{
    JsonFile::removeTemporaries(m_path);
    write(value);
}

QDateTime utcDateTime(std::chrono::system_clock::time_point time)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

} // namespace vantrop
