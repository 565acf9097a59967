/*
 * Runs tables of cases through ApiTiming::line to see which requests give a log line and what the
 * line says. The first table passes no server field and varies method, path and elapsed time. The
 * second keeps to one path that is logged and varies the field, and the last test calls
 * parseServerTiming itself to see which metric names survive.
 */
#include "core/api/ApiTiming.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

const QString dot = QStringLiteral(" \u00B7 ");

TEST(ApiTiming, LogsLanguageAndSlowRequestsOnly)
{
    struct Case {
        const char* method;
        const char* path;
        std::int64_t elapsed;
        std::optional<QString> line;
    };
    // The limit is inclusive: 1999 ms gives no line, 2000 ms does. Paths such as /ai/ask are
    // logged even at 3 ms, the bare /ai is not, and the query is left out of the line.
    const std::vector<Case> cases{
        {"GET", "/me/account", 150, std::nullopt},
        {"GET", "/me/account", 1999, std::nullopt},
        {"GET", "/me/account", 2000, QStringLiteral("GET /me/account 200 2000 ms")},
        {"POST", "/translate", 3, QStringLiteral("POST /translate 200 3 ms")},
        {"POST", "/ai/ask", 3, QStringLiteral("POST /ai/ask 200 3 ms")},
        {"POST", "/ai", 3, std::nullopt},
        {"GET", "/ai/route?text=secret", 3, QStringLiteral("GET /ai/route 200 3 ms")},
        {"GET", "/me?ai/x", 3, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(
            ApiTiming::line(QString::fromLatin1(c.method), QString::fromLatin1(c.path), 200, c.elapsed, std::nullopt),
            c.line);
    }
}

TEST(ApiTiming, AddsServerTotalNetworkShareAndParts)
{
    struct Case {
        std::int64_t elapsed;
        const char* field;
        QString tail;
    };
    // Network is elapsed minus total, never below zero: 1234 - 1100 = 134, while 1200 - 1300 gives
    // 0. Halves round to the even number (2.5 to 2, 3.5 to 4), and unusable durations count as 0.
    // The first total wins, but within one metric the last dur does.
    const std::vector<Case> cases{
        {1234, "db;dur=12.4, total;dur=1100, llm;dur=1050.5;desc=\"model a\"",
         dot + "server 1100 ms" + dot + "network ~134 ms" + dot + "db 12 ms" + dot + "llm 1050 ms model a"},
        {1200, "total;dur=1300", dot + "server 1300 ms" + dot + "network ~0 ms"},
        {1200, "total", dot + "server 0 ms" + dot + "network ~1200 ms"},
        {100, "total;dur=10, total;dur=99", dot + "server 10 ms" + dot + "network ~90 ms"},
        {100, "a;dur=2.5, b;dur=3.5, c;dur=12ms, d;dur=inf, e;dur=1e16",
         dot + "a 2 ms" + dot + "b 4 ms" + dot + "c 0 ms" + dot + "d 0 ms" + dot + "e 0 ms"},
        {100, "q;desc=\"\", r;dur=1;dur=2;desc=x;desc=\"y\"", dot + "q 0 ms" + dot + "r 2 ms y"},
        {100, "  ", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(ApiTiming::line(u"POST", u"/ai/ask", 200, c.elapsed, QString::fromUtf8(c.field)),
                  QStringLiteral("POST /ai/ask 200 %1 ms").arg(c.elapsed) + c.tail);
    }
}

TEST(ApiTiming, DropsMetricsWithBadNames)
{
    // The two filled-in names sit either side of the length limit: 41 characters are dropped, 40
    // are kept.
    const QString field = QStringLiteral(", x y;dur=1, caf\u00E9;dur=1, %1;dur=1, %2;dur=1, ok-Name_9;dur=7, ;dur=3")
                              .arg(QString(41, u'n'), QString(40, u'm'));
    const QList<ApiTiming::Metric> metrics = ApiTiming::parseServerTiming(field);
    ASSERT_EQ(metrics.size(), 2);
    EXPECT_EQ(metrics[0].name, QString(40, u'm'));
    EXPECT_EQ(metrics[1], (ApiTiming::Metric{QStringLiteral("ok-Name_9"), 7, std::nullopt}));
    EXPECT_TRUE(ApiTiming::parseServerTiming(std::nullopt).isEmpty());
}

} // namespace
} // namespace vantrop
