/*
 * Checks how timestamps are written and read. Formatting gives a fixed-width UTC text, while
 * parsing accepts a narrow set of date and time forms and answers the rest with an empty optional.
 * Accepted and refused forms have a table each, and a round trip ties formatter and parser
 * together.
 */
#include "core/foundation/Timestamp.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <vector>

namespace vantrop {
namespace {

// Names UTC explicitly, so the results do not depend on the time zone of the machine.
QDateTime utc(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

// 2024-05-06T07:08:09Z
constexpr qint64 base = 1714979289000;

TEST(Timestamp, FormatsThirtyThreeCharactersInUTC)
{
    struct Case {
        QDateTime date;
        const char* text;
    };
    // QDateTime holds milliseconds, so the last four of the seven fraction digits are zero. One
    // millisecond before the epoch must borrow from the second, giving .999 of the previous day.
    // The last date carries an offset of 7200 seconds and comes out converted to UTC.
    for (const Case& c : std::vector<Case>{
             {utc(0), "1970-01-01T00:00:00.0000000+00:00"},
             {utc(500), "1970-01-01T00:00:00.5000000+00:00"},
             {utc(-1), "1969-12-31T23:59:59.9990000+00:00"},
             {QDateTime::fromMSecsSinceEpoch(base + 123, QTimeZone(7200)), "2024-05-06T07:08:09.1230000+00:00"},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatTimestamp(c.date), QString::fromLatin1(c.text));
    }
}

TEST(Timestamp, ParsesAcceptedForms)
{
    struct Case {
        const char* text;
        qint64 msecs;
    };
    // Text without an offset is read as UTC, and an offset is subtracted: 09:08:09+02:00 is
    // 07:08:09. Fractions round to the nearest millisecond, so .0005 adds 1, .0004999999999 adds 0
    // and .9999999 carries into the next second.
    for (const Case& c : std::vector<Case>{
             {"2024-05-06T07:08:09", base},
             {"2024-05-06 07:08:09Z", base},
             {"2024-05-06T07:08:09.5Z", base + 500},
             {"2024-05-06T07:08:09.25", base + 250},
             {"2024-05-06T09:08:09.1234567+02:00", base + 123},
             {"2024-05-06T09:08:09+02:00", base},
             {"2024-05-06T06:38:09-00:30", base},
             {"2024-05-06T07:08:09.0004999999999Z", base},
             {"2024-05-06T07:08:09.0005Z", base + 1},
             {"2024-05-06T07:08:09.9999999Z", base + 1000},
             {"2024-05-06T07:08:09.123456789012345678901234567890", base + 123},
             {"1970-01-01T00:00:00.0000000+00:00", 0},
         }) {
        SCOPED_TRACE(c.text);
        const std::optional<QDateTime> parsed = parseTimestamp(QString::fromLatin1(c.text));
        // Ends the test here on a failed parse, because the optional is dereferenced below.
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->toMSecsSinceEpoch(), c.msecs);
        EXPECT_EQ(parsed->timeSpec(), Qt::UTC);
    }
}

TEST(Timestamp, RefusesOtherForms)
{
    for (const char* text : {
             "",
             "2024-05-06",
             "2024-05-06T07:08",
             "2024-05-06T07:08:09+02",
             "2024-05-06T07:08:09z",
             "2024-05-06T07:08:09.",
             "2024-05-06T07:08:09.Z",
             "2024-5-06T07:08:09",
             "2024-05-06T7:08:09",
             "2024/05/06T07:08:09",
             "2024-05-06t07:08:09",
             "2024-05-06T07:08:09Z ",
             "2024-05-06T07:08:09+02:00Z",
             "2024-05-06T07:08:09+0200",
             "2024-05-06T07:08:09+02:0a",
             "2024-05-06T07:08:09 ",
             "+024-05-06T07:08:09",
             "2024-13-06T07:08:09",
             "2024-02-30T07:08:09",
             "2024-05-06T24:00:00",
         }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseTimestamp(QString::fromLatin1(text)), std::nullopt);
    }
    // Digits are ASCII digits only; the rules count UTF-8 bytes.
    EXPECT_EQ(parseTimestamp(u"２024-05-06T07:08:09"), std::nullopt);
    EXPECT_EQ(parseTimestamp(u"2024-05-06T07:08:09\u00E9"), std::nullopt);
}

TEST(Timestamp, RoundTrips)
{
    // The last value is the final millisecond of the year 9999; one more would need a five-digit
    // year and break the width of 33.
    for (const qint64 msecs : {qint64(0), base + 1, qint64(-86400001), qint64(253402300799999)}) {
        SCOPED_TRACE(msecs);
        const QString text = formatTimestamp(utc(msecs));
        EXPECT_EQ(text.size(), 33);
        EXPECT_EQ(parseTimestamp(text), utc(msecs));
    }
}

} // namespace
} // namespace vantrop
