// The request line of the browser's return to the loopback receiver: its path and query parameters.
#pragma once

#include <QByteArrayView>
#include <QMap>
#include <QString>

#include <optional>

namespace vantrop {

struct LoopbackRequest {
    // The target up to the first "?", exactly as received (not percent-decoded).
    QString path;
    // The decoded query parameters: keys unique and never empty, the first occurrence of a key wins.
    QMap<QString, QString> query;

    bool operator==(const LoopbackRequest&) const = default;

    // The value of a query parameter, if present.
    std::optional<QString> value(const QString& key) const
    {
        const auto found = query.constFind(key);
        return found == query.cend() ? std::nullopt : std::optional(*found);
    }

    // The bytes before the first CR LF, each byte from 128 up read as "?"; std::nullopt without a CR LF.
    static std::optional<QString> requestLine(QByteArrayView bytes);
    // A GET request line of exactly three space-separated fields ("GET", a target starting with "/", a version
    // starting with "HTTP/"); std::nullopt for anything else.
    static std::optional<LoopbackRequest> parse(const QString& line);
};

} // namespace vantrop
