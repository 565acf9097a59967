/*
 * Turns the raw head of an HTTP request into a path and a map of query parameters. requestLine
 * cuts out the first line and parse splits it; headers are not looked at. Both return nullopt on
 * bad input instead of throwing.
 */
#include "core/account/LoopbackRequest.h"

#include "core/foundation/TextHelpers.h"

#include <QStringList>

namespace vantrop {
namespace {

// "+" is a space in a query, decoded before the escapes so that "%2B" stays a plus.
QString decodeQueryText(QString text)
{
    text.replace(u'+', u' ');
    return percentDecode(text);
}

} // namespace

std::optional<QString> LoopbackRequest::requestLine(QByteArrayView bytes)
{
    const qsizetype end = bytes.indexOf(QByteArrayView("\r\n"));
    if (end < 0)
        return std::nullopt;
    QString line;
    line.reserve(end);
    for (qsizetype i = 0; i < end; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        line.append(byte < 128 ? QChar(byte) : QChar(u'?'));
    }
    return line;
}

std::optional<LoopbackRequest> LoopbackRequest::parse(const QString& line)
{
    // Empty parts are kept so that a doubled space gives a fourth field and the line is refused.
    const QStringList fields = line.split(u' ', Qt::KeepEmptyParts);
    if (fields.size() != 3)
        return std::nullopt;
    if (fields[0] != QLatin1String("GET") || !fields[1].startsWith(u'/') ||
        !fields[2].startsWith(QLatin1String("HTTP/")))
        return std::nullopt;

    LoopbackRequest request;
    const QString& target = fields[1];
    const qsizetype mark = target.indexOf(u'?');
    if (mark < 0) {
        request.path = target;
        return request;
    }
    request.path = target.left(mark);
    const QStringList pieces = target.mid(mark + 1).split(u'&', Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        const qsizetype equals = piece.indexOf(u'=');
        // Decoding follows the splitting, so an escaped "&" or "=" stays inside its value.
        // "a=1&a=2&b=x%3Dy&c" gives a "1", b "x=y" and c an empty value.
        const QString key = decodeQueryText(equals < 0 ? piece : piece.left(equals));
        const QString value = equals < 0 ? QString() : decodeQueryText(piece.mid(equals + 1));
        if (key.isEmpty() || request.query.contains(key))
            continue;
        request.query.insert(key, value);
    }
    return request;
}

} // namespace vantrop
