// The "api.time" log line of one finished request.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace vantrop {

// Language requests (paths starting "/ai/" or "/translate") and slow requests are logged with the client's wait
// and, when the server sent a Server-Timing field, its total, the estimated network share and its parts.
class ApiTiming {
public:
    static constexpr std::int64_t slowMs = 2000;

    struct Metric {
        QString name;
        std::int64_t duration = 0; // whole milliseconds
        std::optional<QString> description;

        bool operator==(const Metric&) const = default;
    };

    // The text of the log line, or none when the request is not to be logged. The query of the path is never
    // shown.
    static std::optional<QString> line(QStringView method, QStringView path, int status, std::int64_t elapsedMs,
                                       const std::optional<QString>& serverTiming);

    // Metrics in the order of the field; malformed items are dropped.
    static QList<Metric> parseServerTiming(const std::optional<QString>& value);

    // True when the name holds a scalar other than an ASCII letter, digit, "-" or "_".
    static bool hasInvalidNameCharacter(QStringView name);
};

} // namespace vantrop
