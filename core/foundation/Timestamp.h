#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace vantrop {

// The timestamp text of the JSON files and request bodies: "YYYY-MM-DDTHH:MM:SS.fffffff+00:00", always UTC.
QString formatTimestamp(const QDateTime& date);

// Reads "YYYY-MM-DD(T| )HH:MM:SS", an optional fraction of any number of digits, then nothing, "Z" or
// "+HH:MM"/"-HH:MM". Fields out of their calendar range are refused. The result is in UTC, rounded to the
// nearest millisecond (the precision of QDateTime).
std::optional<QDateTime> parseTimestamp(QStringView text);

} // namespace vantrop
