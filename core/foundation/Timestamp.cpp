/*
 * Converts between QDateTime and ISO-style text, working in UTC on both sides. Writing gives a
 * fixed shape with seven fraction digits and a +00:00 offset. Reading checks the separators at
 * fixed byte positions first, then the digits, the optional fraction and the optional zone, and
 * gives std::nullopt at the first mismatch. The fraction is held in 100 ns ticks until it is
 * rounded to the milliseconds QDateTime keeps.
 */
#include "core/foundation/Timestamp.h"

#include <QByteArray>
#include <QDate>
#include <QTime>

namespace vantrop {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The number spelt by bytes [from, from + count), or -1 when one of them is not an ASCII digit.
int digits(const QByteArray& bytes, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (!isDigit(bytes[i])) {
            return -1;
        }
        value = value * 10 + (bytes[i] - '0');
    }
    return value;
}

} // namespace

QString formatTimestamp(const QDateTime& date)
{
    // An invalid date is written as the epoch, 1970-01-01T00:00:00.
    const qint64 ms = date.isValid() ? date.toMSecsSinceEpoch() : 0;
    qint64 seconds = ms / 1000;
    qint64 millis = ms % 1000;
    // Division truncates towards zero, so times before 1970 need a borrow: -1 ms becomes second -1
    // with 999 ms, which is 23:59:59.999 on 1969-12-31.
    if (millis < 0) {
        millis += 1000;
        seconds -= 1;
    }
    const QDateTime whole = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    const QDate day = whole.date();
    const QTime time = whole.time();
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d.%07d+00:00", day.year(), day.month(), day.day(),
                             time.hour(), time.minute(), time.second(), int(millis * 10000));
}

std::optional<QDateTime> parseTimestamp(QStringView text)
{
    const QByteArray bytes = text.toUtf8();
    const qsizetype size = bytes.size();
    // The size test must come first, as it makes the fixed indexes here and the digit reads below
    // valid.
    if (size < 19 || bytes[4] != '-' || bytes[7] != '-' || (bytes[10] != 'T' && bytes[10] != ' ') || bytes[13] != ':' ||
        bytes[16] != ':') {
        return std::nullopt;
    }
    const int year = digits(bytes, 0, 4);
    const int month = digits(bytes, 5, 2);
    const int day = digits(bytes, 8, 2);
    const int hour = digits(bytes, 11, 2);
    const int minute = digits(bytes, 14, 2);
    const int second = digits(bytes, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) {
        return std::nullopt;
    }

    qsizetype i = 19;
    qint64 ticks = 0; // the fraction in units of 100 ns; later digits are below QDateTime's precision
    if (i < size && bytes[i] == '.') {
        ++i;
        if (i >= size || !isDigit(bytes[i])) {
            return std::nullopt;
        }
        int count = 0;
        for (; i < size && isDigit(bytes[i]); ++i, ++count) {
            // Digits after the seventh are consumed but ignored, so they are not mistaken for a
            // zone.
            if (count < 7) {
                ticks = ticks * 10 + (bytes[i] - '0');
            }
        }
        // Pads a short fraction to seven digits: ".5" becomes 5000000 ticks, or 500 ms.
        for (; count < 7; ++count) {
            ticks *= 10;
        }
    }

    qint64 offsetSeconds = 0;
    // Text that ends without a zone keeps offset 0 and is read as UTC.
    if (i < size) {
        const char zone = bytes[i];
        if (zone == 'Z' && i + 1 == size) {
            // UTC
        } else if ((zone == '+' || zone == '-') && size - i == 6 && bytes[i + 3] == ':') {
            const int hours = digits(bytes, i + 1, 2);
            const int minutes = digits(bytes, i + 4, 2);
            if (hours < 0 || minutes < 0) {
                return std::nullopt;
            }
            offsetSeconds = (zone == '-' ? -1 : 1) * (qint64(hours) * 3600 + qint64(minutes) * 60);
        } else {
            return std::nullopt;
        }
    }

    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    const qint64 millis = (ticks + 5000) / 10000; // nearest millisecond
    // Local time is ahead of UTC for a positive offset, so the offset is subtracted:
    // 12:00:00+02:00 gives 10:00:00. A fraction of .9999999 rounds to 1000 ms and carries into the
    // next second.
    return QDateTime(date, time, Qt::UTC).addMSecs(millis - offsetSeconds * 1000);
}

} // namespace vantrop
