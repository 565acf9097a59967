// Loading and replacing the small JSON files of the library: a file that exists but cannot be taken is logged and
// kept aside as <file>.bad before the first save replaces it.
#pragma once

#include "core/foundation/JSONValue.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace vantrop {

// One JSON file whose content is taken whole or not at all.
class LocalFile {
public:
    // What a load found.
    enum class Found { missing, value, damaged };

    LocalFile(QString path, QString tag) : m_path(std::move(path)), m_tag(std::move(tag)) {}

    // The parsed value; a file that exists but cannot be read or parsed is logged (WARN "<tag>.load", without its
    // content) and marked damaged. Removes the stale temporary files of saves that never finished.
    std::optional<JSONValue> load();
    // Marks the file damaged after its value was refused by the caller, and logs the reason.
    void refuse(const QString& reason);
    // Replaces the file atomically with mode 0600; a damaged file is first renamed to <file>.bad. Throws
    // std::filesystem::filesystem_error when either step fails.
    void write(const JSONValue& value);
    // write() for a content that was cleared: also removes every temporary file of earlier saves, which may still
    // hold what was cleared.
    void writeCleared(const JSONValue& value);

    const QString& path() const { return m_path; }
    bool isDamaged() const { return m_damaged; }
    static QString setAsidePath(const QString& path) { return path + QStringLiteral(".bad"); }

private:
    QString m_path;
    QString m_tag;
    bool m_damaged = false;
};

// A wall-clock time as a QDateTime in UTC (millisecond precision).
QDateTime utcDateTime(std::chrono::system_clock::time_point time);

} // namespace vantrop
