/*
 * Builds the log text of a finished request from its path, status, client wait and Server-Timing
 * field. line() first decides whether the request is logged at all, then has parseServerTiming
 * split the field into metrics and appends them. The metric named "total" is used to estimate the
 * network share; the others follow in field order.
 */
#include "core/api/ApiTiming.h"

#include "core/foundation/TextHelpers.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace vantrop {
namespace {

const QString separator = QStringLiteral(" \u00B7 ");

// Counts a surrogate pair as one and a lone surrogate as one, so the limit on names is in
// characters and not in UTF-16 units: a letter and one emoji are 3 units but count as 2.
qsizetype scalarCount(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()))
            ++count;
    }
    return count;
}

// Milliseconds of a "dur=" value: rounded half to even; 0 when unreadable, not finite or 9e15 or more.
std::int64_t durationOf(QStringView text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    // The bound also keeps the value well inside the range of int64, since casting a double
    // outside it is undefined.
    if (!ok || !std::isfinite(value) || std::fabs(value) >= 9e15)
        return 0;
    return static_cast<std::int64_t>(std::nearbyint(value));
}

// Removes the whole run of quotes at each end and keeps those inside. Text made only of quotes
// becomes empty, because the first loop already moves start up to end.
QString strippedQuotes(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == u'"')
        ++start;
    while (end > start && text[end - 1] == u'"')
        --end;
    return text.mid(start, end - start).toString();
}

} // namespace

bool ApiTiming::hasInvalidNameCharacter(QStringView name)
{
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool allowed =
            (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-' || u == u'_';
        if (!allowed)
            return true;
    }
    return false;
}

QList<ApiTiming::Metric> ApiTiming::parseServerTiming(const std::optional<QString>& value)
{
    QList<Metric> metrics;
    if (!value || !isNotBlank(*value))
        return metrics;
    for (const QStringView item : QStringView(*value).split(u',')) {
        const QList<QStringView> parts = item.split(u';');
        Metric metric;
        // split keeps empty parts and gives at least one, so first() has an element even when the
        // item is empty.
        metric.name = trimmed(parts.first());
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QString part = trimmed(parts[i]);
            if (part.startsWith(QLatin1String("dur=")))
                metric.duration = durationOf(QStringView(part).mid(4));
            else if (part.startsWith(QLatin1String("desc=")))
                metric.description = strippedQuotes(QStringView(part).mid(5));
        }
        const qsizetype length = scalarCount(metric.name);
        // An item that fails here is dropped alone: "a;dur=1,,b" still gives a and b, with b at
        // duration 0.
        if (length >= 1 && length <= 40 && !hasInvalidNameCharacter(metric.name))
            metrics.append(std::move(metric));
    }
    return metrics;
}

std::optional<QString> ApiTiming::line(QStringView method, QStringView path, int status, std::int64_t elapsedMs,
                                       const std::optional<QString>& serverTiming)
{
    // The query is cut off before the prefix tests and the output, so both work on the bare path.
    const qsizetype query = path.indexOf(u'?');
    const QStringView shown = query < 0 ? path : path.left(query);
    // Another path is logged from 2000 ms on: 1999 gives no line, 2000 gives one.
    if (!shown.startsWith(u"/ai/") && !shown.startsWith(u"/translate") && elapsedMs < slowMs)
        return std::nullopt;

    // For example GET "/ai/x?q=1" with status 200, 340 ms and the field "total;dur=300,
    // db;dur=12.5;desc=read" gives "GET /ai/x 200 340 ms · server 300 ms · network ~40 ms · db 12
    // ms read".
    QString text = method.toString() + u' ' + shown.toString() + u' ' + QString::number(status) + u' ' +
                   QString::number(elapsedMs) + QLatin1String(" ms");
    const QList<Metric> metrics = parseServerTiming(serverTiming);
    const auto total = std::find_if(metrics.begin(), metrics.end(),
                                    [](const Metric& metric) { return metric.name == QLatin1String("total"); });
    if (total != metrics.end()) {
        // The two times come from different clocks, so a server total above the client's wait is
        // shown as a network share of 0 and not as a negative number.
        const std::int64_t network = std::max<std::int64_t>(elapsedMs - total->duration, 0);
        text += separator + QLatin1String("server ") + QString::number(total->duration) + QLatin1String(" ms") +
                separator + QLatin1String("network ~") + QString::number(network) + QLatin1String(" ms");
    }
    for (const Metric& metric : metrics) {
        if (metric.name == QLatin1String("total"))
            continue;
        text += separator + metric.name + u' ' + QString::number(metric.duration) + QLatin1String(" ms");
        if (metric.description && !metric.description->isEmpty())
            text += u' ' + *metric.description;
    }
    return text;
}

} // namespace vantrop
