/*
 * Checks the exact text that JSON values are written as, then that the parser reads it back to an
 * equal value. Tables fix the format of numbers, the escaping of strings and the compact layout,
 * while generated numbers and texts reach combinations that tables would miss. Writing goes mainly
 * through data, which gives UTF-8 bytes; text gives the same JSON as a QString, and
 * JSONWriter::write adds to a buffer the caller owns.
 */
#include "core/foundation/JSONWriter.h"
#include "core/foundation/JSONParser.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

using namespace vantrop;

TEST(JSONWriter, NumberText)
{
    struct Case {
        double number;
        const char* text;
    };
    // Whole numbers stay plain up to 15 digits, and 1e15 switches to an exponent. Among small
    // fractions 0.0001 stays plain and 0.00001 becomes 1e-05, the exponent having a sign and at
    // least two digits. Negative zero loses its sign, and infinities and NaN, which JSON cannot
    // express, become null.
    for (const Case& c : std::initializer_list<Case>{
             {0, "0"},
             {-0.0, "0"},
             {100, "100"},
             {-42, "-42"},
             {999999999999999, "999999999999999"},
             {-999999999999999, "-999999999999999"},
             {1e15, "1e+15"},
             {-1e15, "-1e+15"},
             {1e16, "1e+16"},
             {1.5e300, "1.5e+300"},
             {0.5, "0.5"},
             {-12.25, "-12.25"},
             {0.1, "0.1"},
             {0.0001, "0.0001"},
             {0.00001, "1e-05"},
             {1.5e-7, "1.5e-07"},
             {123456789012345.6, "123456789012345.6"},
             {5e-324, "5e-324"},
             {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
             {std::numeric_limits<double>::infinity(), "null"},
             {-std::numeric_limits<double>::infinity(), "null"},
             {std::numeric_limits<double>::quiet_NaN(), "null"},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(JSONValue::numberText(c.number), QString::fromLatin1(c.text));
        EXPECT_EQ(JSONValue(c.number).data(), QByteArray(c.text));
    }
}

TEST(JSONWriter, NumbersReadBackExactly)
{
    // A fixed seed gives the same numbers on every run, so a failure can be repeated.
    std::mt19937_64 random(20240501);
    for (int i = 0; i < 20000; ++i) {
        // Reading 64 random bits as a double spreads the samples over both signs and the whole
        // range of exponents. Patterns that turn out infinite or NaN are skipped, as they are
        // written as null and cannot read back.
        const double number = std::bit_cast<double>(random());
        if (!std::isfinite(number))
            continue;
        const QByteArray text = JSONValue(number).data();
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(JSONParser::parse(text).numberValue(), number);
    }
}

TEST(JSONWriter, Strings)
{
    struct Case {
        QString text;
        QByteArray json;
    };
    for (const Case& c : std::initializer_list<Case>{
             {QString(), "\"\""},
             {QStringLiteral("a/b"), "\"a/b\""},
             {QStringLiteral("\"\\"), "\"\\\"\\\\\""},
             {QStringLiteral("\b\t\n\f\r"), "\"\\b\\t\\n\\f\\r\""},
             {QStringView(u"\0\x1b\x1f", 3).toString(), "\"\\u0000\\u001b\\u001f\""},
             {QStringLiteral("\x7F\u2028\u2029"), "\"\x7F\xE2\x80\xA8\xE2\x80\xA9\""},
             {QStringLiteral("caf\u00e9 \u20ac"), "\"caf\xC3\xA9 \xE2\x82\xAC\""},
             {QString::fromUcs4(U"\U0001F600"), "\"\xF0\x9F\x98\x80\""},
             {QString(QChar(0xD800)) + u'x', "\"\xEF\xBF\xBDx\""},
             {QString(QChar(0xDC00)), "\"\xEF\xBF\xBD\""},
             {QString(QChar(0xDBFF)) + QChar(0xDBFF) + QChar(0xDFFF), "\"\xEF\xBF\xBD\xF4\x8F\xBF\xBF\""},
             {QStringLiteral("0123456789abcdef\"0123456789abcdef\u00e90123456789abcdef\n"),
              "\"0123456789abcdef\\\"0123456789abcdef\xC3\xA9"
              "0123456789abcdef\\n\""},
         }) {
        SCOPED_TRACE(c.json.toStdString());
        EXPECT_EQ(JSONValue(c.text).data(), c.json);
    }
    // A surrogate pair split over the writer's internal chunks stays whole.
    QString longText(4095, u'a');
    longText += QString::fromUcs4(U"\U0001F600");
    EXPECT_EQ(JSONParser::parse(JSONValue(longText).data()), JSONValue(longText));
}

TEST(JSONWriter, OneUnitThatNeedsEncodingAnywhereInAPlainText)
{
    // Plain runs are copied several units at a time, the last few overlapping units already copied: a unit that
    // must be escaped or encoded, at any place of a text of any length up to a few such steps, is written in place.
    struct Case {
        const char* name;
        QString unit;
        QByteArray json;
    };
    const Case cases[] = {
        {"quotation mark", QStringLiteral("\""), "\\\""},
        {"line feed", QStringLiteral("\n"), "\\n"},
        {"escape", QString(QChar(0x1B)), "\\u001b"},
        {"two-byte", QStringLiteral("\u00e9"), "\xC3\xA9"},
        {"pair", QString::fromUcs4(U"\U0001F642"), "\xF0\x9F\x99\x82"},
        {"lone high surrogate", QString(QChar(0xD800)), "\xEF\xBF\xBD"},
    };
    // The 62 characters all differ, so a unit that is dropped, doubled or moved shows up in the
    // comparison. They also cover the longest text of 40.
    const QByteArray letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (qsizetype length = 1; length <= 40; ++length) {
            // The place runs from before the first letter to after the last, hence at <= length.
            // With length 10 and at 3 the text is abc, the unit, then defghij.
            for (qsizetype at = 0; at <= length; ++at) {
                SCOPED_TRACE(testing::Message() << "length " << length << ", at " << at);
                const QByteArray before = letters.left(at);
                const QByteArray after = letters.mid(at, length - at);
                const QString text = QString::fromLatin1(before) + c.unit + QString::fromLatin1(after);
                // A fatal check ends the test at the first mismatch instead of reporting thousands
                // of similar ones.
                ASSERT_EQ(JSONValue(text).data(), "\"" + before + c.json + after + "\"");
            }
        }
    }
}

TEST(JSONWriter, CompactWithMembersInInsertionOrder)
{
    const JSONValue value(JSONObject{{"b", 1},
                                     {"a", JSONArray{true, false, nullptr, 2.5, JSONObject{}, JSONArray{}}},
                                     {"c", JSONObject{{"z", "x"}, {"y", QStringLiteral("\u00e9")}}}});
    EXPECT_EQ(value.data(),
              QByteArray("{\"b\":1,\"a\":[true,false,null,2.5,{},[]],\"c\":{\"z\":\"x\",\"y\":\"\xC3\xA9\"}}"));
    EXPECT_EQ(value.text(),
              QStringLiteral("{\"b\":1,\"a\":[true,false,null,2.5,{},[]],\"c\":{\"z\":\"x\",\"y\":\"\u00e9\"}}"));

    QByteArray out("prefix:");
    // Writing appends: the bytes already in the buffer must stay in front.
    JSONWriter::write(JSONValue(JSONArray{1, 2}), out);
    EXPECT_EQ(out, QByteArray("prefix:[1,2]"));
}

TEST(JSONWriter, WrittenTextParsesBackEqual)
{
    QString allUnits;
    // Steps of 7 sample control characters, ASCII and units that take two or three bytes in UTF-8.
    // The end at 0x3000 stays below the surrogates, which would not read back unchanged when
    // alone.
    for (char16_t c = 1; c < 0x3000; c += 7)
        allUnits += QChar(c);
    JSONObject large;
    for (int i = 0; i < 40; ++i)
        large.setValue(JSONValue(i * 1.25), QStringLiteral("key%1").arg(i));
    const JSONValue value(JSONArray{
        JSONValue(),
        true,
        -0.0,
        1e-310,
        1e300,
        allUnits,
        QString::fromUcs4(U"e\u0301 \U0001F600"),
        large,
        JSONObject{{"nested", JSONArray{JSONObject{{"deep", JSONArray{JSONArray{}}}}}}},
    });
    EXPECT_EQ(JSONParser::parse(value.data()), value);
    EXPECT_EQ(JSONParser::parse(value.text()), value);

    // What cannot be represented comes back as null and U+FFFD.
    const JSONValue lossy(JSONArray{std::numeric_limits<double>::infinity(), QString(QChar(0xDC00))});
    EXPECT_EQ(JSONParser::parse(lossy.data()), JSONValue(JSONArray{nullptr, QString(QChar(0xFFFD))}));
}
