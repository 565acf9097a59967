/*
 * Tests the JSON parser on both sides of the grammar: which values it builds, and the reason and
 * byte offset it reports when it refuses input. Tables of small inputs cover errors, strings,
 * ill-formed UTF-8 and numbers, and a seeded random run compares decimals with the standard
 * library. The later tests generate large documents, because their containers and strings share
 * memory. They take copies, destroy the document and then check that the copies still read and
 * change as independent values.
 */
#include "core/foundation/JSONParser.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace vantrop;

namespace {

// Gives the error for refused input and nullopt for accepted input, so callers can check whether
// parsing failed before they look at the details.
std::optional<JSONParseError> parseError(const std::string& input)
{
    try {
        // The view gets an explicit length, so a NUL byte would count as content and not end the
        // input.
        JSONParser::parse(QByteArrayView(input.data(), qsizetype(input.size())));
    } catch (const JSONParseError& error) {
        return error;
    }
    return std::nullopt;
}

JSONValue parsed(const std::string& input)
{
    return JSONParser::parse(QByteArrayView(input.data(), qsizetype(input.size())));
}

QString parsedString(const std::string& input)
{
    const JSONValue value = parsed(input);
    // A non-fatal check, since the fatal gtest assertions can't be used in a function that returns
    // a value; on a mismatch the caller gets an empty string.
    EXPECT_TRUE(value.stringValue()) << input;
    return value.stringValue().value_or(QString());
}

// A document of `items` objects, large enough from about 200 items for the parser to give its containers one arena.
// Each item holds nested arrays and objects, and an object of 20 members of which one name is given twice.
std::string largeDocument(int items)
{
    std::string text = "{\"items\":[";
    for (int i = 0; i < items; ++i) {
        const std::string n = std::to_string(i);
        if (i > 0)
            text += ',';
        text += "{\"id\":" + n + ",\"name\":\"item " + n + "\",\"tags\":[\"a\",[\"b" + n + "\",{}],[]],\"wide\":{";
        // Each of these members ends with a comma because the repeated "m3" always follows and
        // closes the object.
        for (int m = 0; m < 20; ++m)
            text += "\"m" + std::to_string(m) + "\":" + std::to_string(m) + ",";
        text += "\"m3\":\"again\"}}";
    }
    return text + "],\"total\":" + std::to_string(items) + "}";
}

struct ErrorCase {
    std::string input;
    const char* reason;
    qsizetype offset;
};

} // namespace

TEST(JSONParser, ReportsReasonAndOffset)
{
    // Up to 512 containers may be open, so the error falls on the 513th bracket, at offset 512.
    const std::string deep513 = std::string(513, '[') + std::string(513, ']');
    // Each round opens an object and an array in 6 bytes, so 256 rounds leave 512 containers open
    // after 1536 bytes, and the next brace is one too many. The limit counts both kinds together.
    const std::string deepMixed = [] {
        std::string s;
        for (int i = 0; i < 256; ++i)
            s += "{\"a\":[";
        return s + "{}";
    }();
    // Where the offset points depends on the error. A misspelled literal is reported at its first
    // byte, a number where the needed digit is missing, or after its last byte when it is too
    // large. A bad character inside a string is reported one past itself: in a quote, a, tab, the
    // tab is byte 2 and the offset 3. An escape is "short" when fewer than four bytes of input
    // remain after the u, so one added space turns the same text into "invalid hex digit".
    for (const ErrorCase& c : std::initializer_list<ErrorCase>{
             {"", "unexpected end", 0},
             {"  ", "unexpected end", 2},
             {"[1,", "unexpected end", 3},
             {"[", "unexpected end", 1},
             {"[1", "unexpected end", 2},
             {"{\"a\":1", "unexpected end", 6},
             {"{\"a\":", "unexpected end", 5},
             {".5", "unexpected character", 0},
             {"+1", "unexpected character", 0},
             {"[1,]", "unexpected character", 3},
             {"x", "unexpected character", 0},
             {"1 2", "unexpected trailing content", 2},
             {"01", "unexpected trailing content", 1},
             {"trueish", "unexpected trailing content", 4},
             {"tru", "expected true", 0},
             {"[fals]", "expected false", 1},
             {"nul", "expected null", 0},
             {"-", "invalid number", 1},
             {"-a", "invalid number", 1},
             {"1e400", "invalid number", 5},
             {"[-1e999]", "invalid number", 7},
             {"1.", "invalid fraction", 2},
             {"1.e5", "invalid fraction", 2},
             {"1e+", "invalid exponent", 3},
             {"1e", "invalid exponent", 2},
             {"1Ex", "invalid exponent", 2},
             {"\"abc", "unterminated string", 4},
             {"\"a\tb\"", "control character in string", 3},
             {"\"\n\"", "control character in string", 2},
             {"\"\\", "unterminated escape", 2},
             {"\"\\x\"", "invalid escape", 3},
             {"\"\\u12\"", "short \\u escape", 3},
             {"\"\\u12\" ", "invalid hex digit", 6},
             {"\"\\u12G4\"", "invalid hex digit", 6},
             {"\"\\ud800\\u12\"", "short \\u escape", 9},
             {"\"\\ud800\\uzzzz\"", "invalid hex digit", 10},
             {deep513, "nesting too deep", 512},
             {deepMixed, "nesting too deep", 1536},
             {"{", "expected key", 1},
             {"{\"a\":1,}", "expected key", 7},
             {"{1:2}", "expected key", 1},
             {"{\"a\":1,", "expected key", 7},
             {"{\"a\" 1}", "expected ':'", 5},
             {"{\"a\"", "expected ':'", 4},
             {"{\"a\":1 \"b\":2}", "expected ',' or '}'", 7},
             {"[1 2]", "expected ',' or ']'", 3},
         }) {
        SCOPED_TRACE(c.input.substr(0, 40));
        const std::optional<JSONParseError> error = parseError(c.input);
        // Fatal on purpose: the lines below dereference the optional.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->reason, QString::fromLatin1(c.reason));
        EXPECT_EQ(error->offset, c.offset);
        // A leading byte-order mark is removed and offsets count from the byte after it.
        const std::optional<JSONParseError> withMark = parseError("\xEF\xBB\xBF" + c.input);
        ASSERT_TRUE(withMark);
        EXPECT_EQ(*withMark, *error);
    }
}

TEST(JSONParser, ErrorDescription)
{
    const JSONParseError error(7, QStringLiteral("expected key"));
    EXPECT_EQ(error.description(), QStringLiteral("Invalid JSON at byte 7: expected key"));
    EXPECT_STREQ(error.what(), "Invalid JSON at byte 7: expected key");
}

TEST(JSONParser, ByteOrderMarkIsOnlySkippedWhole)
{
    EXPECT_EQ(parsed("\xEF\xBB\xBF[1]"), JSONValue(JSONArray{1}));
    // A mark with nothing behind it is empty input, and the end is reported at offset 0 because
    // the mark isn't counted.
    EXPECT_EQ(parseError("\xEF\xBB\xBF")->offset, 0);
    // A second mark, or a partial one, is content.
    EXPECT_EQ(parseError("\xEF\xBB\xBF\xEF\xBB\xBF{}")->reason, QStringLiteral("unexpected character"));
    // Two of the three mark bytes are not skipped, so the first of them is already the unexpected
    // character.
    EXPECT_EQ(parseError("\xEF\xBB{}")->offset, 0);
}

TEST(JSONParser, NestingLimit)
{
    const std::string deep512 = std::string(512, '[') + std::string(512, ']');
    JSONValue value = parsed(deep512);
    int depth = 0;
    // Follows the first element downwards; the innermost array is empty, so element(0) yields
    // nothing there and the loop ends after counting 512.
    for (OptionalRef<JSONValue> at(&value); at && at->isArray(); at = at->element(0))
        ++depth;
    EXPECT_EQ(depth, 512);
    // The depth counts currently open containers, not all containers seen.
    std::string wide = "[";
    // These groups open 50,000 arrays in total but never more than 501 at once, counting the outer
    // one, so the limit must not trigger. The closing 0 makes 101 elements.
    for (int i = 0; i < 100; ++i)
        wide += std::string(500, '[') + std::string(500, ']') + ",";
    wide += "0]";
    EXPECT_EQ(parsed(wide).arrayValue()->size(), 101u);
}

TEST(JSONParser, Strings)
{
    struct Case {
        std::string input;
        QString text;
    };
    for (const Case& c : std::initializer_list<Case>{
             {R"("")", QString()},
             {R"("a\"b\\c\/d")", QStringLiteral("a\"b\\c/d")},
             {R"("\b\f\n\r\t")", QStringLiteral("\b\f\n\r\t")},
             {R"("\u0041\u00e9\u20AC")", QStringLiteral("A\u00e9\u20ac")},
             {R"("x\u0000y")", QStringView(u"x\0y", 3).toString()},
             {R"("\ud83d\ude00")", QString::fromUcs4(U"\U0001F600")},
             {R"("\ud800")", QString(QChar(0xFFFD))},
             {R"("\udc00")", QString(QChar(0xFFFD))},
             {R"("\ud800\u0041")", QString(QChar(0xFFFD)) + u'A'},
             {R"("\ud800\ud800\udc00")", QString(QChar(0xFFFD)) + QString::fromUcs4(U"\U00010000")},
             {R"("\ud800\n")", QString(QChar(0xFFFD)) + u'\n'},
             {R"("\ud800x")", QString(QChar(0xFFFD)) + u'x'},
             {"\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"", QString::fromUcs4(U"caf\u00e9 \u20ac \U0001F600")},
             {"\"\x7F\"", QStringLiteral("\x7F")},
             {"\"abcdefghijklmnopqrstuvwxyz0123456789\\n\xC3\xA9\"",
              QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789\n\u00e9")},
         }) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(parsedString(c.input), c.text);
    }
}

TEST(JSONParser, IllFormedUTF8BecomesOneReplacementPerMaximalSubpart)
{
    // U+FFFD, the replacement character; the expected texts below count how many of them a byte
    // sequence yields.
    const QString r(QChar(0xFFFD));
    struct Case {
        std::string bytes; // inside the quotation marks
        QString text;
    };
    // Bytes that form a valid beginning of a character are replaced together, others one by one.
    // F0 9F 98 could still become a four-byte character and gives one replacement; in F0 80 80 80
    // the second byte can't follow F0, so there are four. In the last row an escape stands between
    // C3 and A9, so the two must not be joined across it. Some literals are split in two because a
    // following A would otherwise be read as part of the hex escape.
    for (const Case& c : std::initializer_list<Case>{
             {"\x80", r},
             {"\xBF\x80", r + r},
             {"\xC0\xAF", r + r}, // overlong lead
             {"\xC1\xBF", r + r},
             {"\xC3", r}, // truncated before the closing mark
             {"\xC3"
              "A",
              r + u'A'},
             {"\xE2\x82", r}, // one subpart of two bytes
             {"\xE2\x82"
              "A",
              r + u'A'},
             {"\xE0\x80\x80", r + r + r}, // E0 needs A0..BF next
             {"\xED\xA0\x80", r + r + r}, // encoded surrogate
             {"\xED\x9F\xBF", QString(QChar(0xD7FF))},
             {"\xF0\x9F\x98", r},
             {"\xF0\x80\x80\x80", r + r + r + r},
             {"\xF4\x90\x80\x80", r + r + r + r}, // above U+10FFFF
             {"\xF4\x8F\xBF\xBF", QString::fromUcs4(U"\U0010FFFF")},
             {"\xF5\x80", r + r},
             {"\xFF", r},
             {"\xF0\x9F\x98\\n", r + u'\n'}, // an escape ends the subpart
             {"\xC3\\u00A9\xA9", r + QChar(0xA9) + r},
         }) {
        // The trace shows hex, as the raw bytes would not print as readable text.
        SCOPED_TRACE(QByteArray::fromStdString(c.bytes).toHex().toStdString());
        EXPECT_EQ(parsedString("\"" + c.bytes + "\""), c.text);
    }
}

TEST(JSONParser, Numbers)
{
    struct Case {
        std::string input;
        double value;
    };
    // 9007199254740993 is 2 to the power 53 plus 1, halfway between two doubles, and rounds to the
    // even neighbour below. 5e-324 and 1.7976931348623157e308 lie at the two ends of the positive
    // double range.
    for (const Case& c : std::initializer_list<Case>{
             {"0", 0},
             {"-0", -0.0},
             {"1E2", 100},
             {"-12.25", -12.25},
             {"1e-2", 0.01},
             {"2.5E+3", 2500},
             {"999999999999999", 999999999999999.0},
             {"9007199254740993", 9007199254740992.0}, // nearest double, not truncated
             {"123456789012345678901234567890", 123456789012345678901234567890.0},
             {"0.1", 0.1},
             {"5e-324", 5e-324},
             {"1.7976931348623157e308", 1.7976931348623157e308},
         }) {
        SCOPED_TRACE(c.input);
        const std::optional<double> number = parsed(c.input).numberValue();
        ASSERT_TRUE(number);
        EXPECT_EQ(*number, c.value);
        // 0 and -0.0 compare equal, so the sign has to be checked separately.
        EXPECT_EQ(std::signbit(*number), std::signbit(c.value));
    }
}

TEST(JSONParser, DecimalsReadAsTheNearestDouble)
{
    // The fixed seed makes every run test the same numbers, so a failure can be repeated.
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        const int digitCount = 1 + int(random() % 17);
        std::string digits;
        for (int d = 0; d < digitCount; ++d)
            digits += char('0' + random() % 10);
        // The dot goes after the digit at this index, so at least one digit precedes it: "1234"
        // with point 1 becomes "12.34". If the index is that of the last digit, the number has no
        // fraction.
        const size_t point = random() % digits.size();
        std::string text = (random() % 2 ? "-" : "") + digits.substr(0, point + 1);
        if (point + 1 < digits.size())
            text += "." + digits.substr(point + 1);
        // Drops texts such as "012" or "-03.5" but keeps "0", "-0" and "0.25". For "-0" the index
        // 2 equals the size, where std::string yields a NUL, so the lookup is valid and not a
        // digit.
        if (text.size() > 1 && text[text[0] == '-' ? 1 : 0] == '0' && isdigit(text[text[0] == '-' ? 2 : 1]))
            continue; // leading zero: not a JSON number
        SCOPED_TRACE(text);
        double expected = 0;
        // std::from_chars gives the nearest double and serves as the reference.
        std::from_chars(text.data(), text.data() + text.size(), expected);
        const std::optional<double> number = parsed(text).numberValue();
        ASSERT_TRUE(number);
        // Comparing the bits also tells -0.0 from 0.0, which == would not.
        EXPECT_EQ(std::bit_cast<quint64>(*number), std::bit_cast<quint64>(expected));
    }
}

TEST(JSONParser, ObjectsKeepFirstPlaceAndLastValue)
{
    const JSONValue value = parsed(R"( { "b" : 1 , "a" : [ true , false , null ] , "b" : 2 } )");
    const OptionalRef<JSONObject> object = value.objectValue();
    ASSERT_TRUE(object);
    // The second "b" overwrites the value 1 with 2 but stays in the place of the first, so the
    // order is b, a.
    EXPECT_EQ(object->keys(), QStringList({"b", "a"}));
    EXPECT_EQ(object->value("b")->numberValue(), 2);
    EXPECT_EQ(*object->value("a"), JSONValue(JSONArray{true, false, nullptr}));

    // Repeated names in a large object, and canonically equal spellings, are one member.
    std::string large = "{";
    for (int i = 0; i < 100; ++i)
        large += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    // One accented letter in two spellings: e followed by a combining accent, then the single
    // precomposed character.
    large += "\"k7\":\"again\",\"e\xCC\x81\":1,\"\xC3\xA9\":2}";
    const JSONValue big = parsed(large);
    // k0 to k99 make 100 members, the repeated k7 adds none, and the two spellings of the accented
    // letter add one.
    EXPECT_EQ(big.objectValue()->size(), 101);
    EXPECT_EQ(big.member("k7")->stringValue(), QStringLiteral("again"));
    EXPECT_EQ(big.objectValue()->keys().last(), QStringLiteral("e\u0301")); // first spelling kept
    // The lookup uses the other spelling than the stored key and still finds the member, with the
    // later value 2.
    EXPECT_EQ(big.member(u"\u00e9")->numberValue(), 2);
}

TEST(JSONParser, TextInputIsParsedAsUTF8)
{
    // The QString overload must arrive at the same value that UTF-8 bytes would give.
    EXPECT_EQ(JSONParser::parse(QStringLiteral("[\"\u00e9\"]")), JSONValue(JSONArray{QStringLiteral("\u00e9")}));
    EXPECT_EQ(JSONParser::parse(QByteArray("{\"a\":null}")).member("a")->isNull(), true);
}

TEST(JSONParser, RecurringDecodedStringsInLargeDocuments)
{
    // Strings that need decoding, of one length and with the same first and last bytes, differing only inside; each
    // recurs, escaped and raw spellings of one text alternate, and the document is large enough to share them.
    std::string input = "[";
    std::vector<QString> expected;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 200; ++i) {
            // Room for three digits and the terminator, as i stays below 200.
            char middle[8];
            std::snprintf(middle, sizeof middle, "%03d", i);
            // For a given i the spelling flips from round to round: 0 is escaped, raw, escaped.
            // The decoded text is the same each time, so sharing must go by content and not by the
            // source bytes.
            const bool escaped = (i + round) % 2 == 0;
            if (input.size() > 1)
                input.push_back(',');
            input.append("\"caf").append(escaped ? "\\u00e9" : "\xC3\xA9").append(" <").append(middle);
            input.append("> \\n fin\"");
            expected.push_back(QStringLiteral("caf\u00e9 <") + QLatin1StringView(middle) + QStringLiteral("> \n fin"));
        }
    }
    input += ",\"\\u00e9\",\"\xC3\xA9\",\"\\u00e9\"]";
    for (int i = 0; i < 3; ++i)
        expected.push_back(QStringLiteral("\u00e9"));
    // The 600 long strings take 20 or 24 bytes each, about 13,800 with commas. The check stops the
    // test from losing its point unnoticed should the input be made shorter.
    ASSERT_GT(input.size(), size_t(8192));

    const JSONValue value = parsed(input);
    ASSERT_TRUE(value.isArray());
    const JSONArray& elements = *value.arrayValue();
    ASSERT_EQ(elements.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        // Neighbouring strings differ only in the three middle digits, so a comparison that looked
        // just at length and ends would return the wrong text here.
        EXPECT_EQ(*elements[i].stringValue(), expected[i]);
    }
}

TEST(JSONParser, PartsOfALargeDocumentOutliveIt)
{
    // Copies taken from a large document stay whole after it dies, also when it dies on another thread; the document
    // itself can be moved, copied and assigned over (the sanitizer build catches any use of freed memory or leak).
    const std::string input = largeDocument(300);
    ASSERT_GT(input.size(), size_t(32 * 1024));
    std::optional<JSONValue> document = parsed(input);
    // These three are copies and not references, taken at three depths, so each must keep what it
    // needs alive by itself.
    const JSONArray items = *document->member("items")->arrayValue();
    const JSONValue item = items[123];
    const JSONObject wide = *item.member("wide")->objectValue();

    // Moves the value out before the optional is reset, so destroying the document's first holder
    // must not free the contents.
    JSONValue moved = std::move(*document);
    document.reset();
    JSONValue copy = moved;
    // The lambda is mutable so that the captured value can be assigned over on the other thread.
    // The join comes before the reads below, which then see the state after that release.
    std::thread([doomed = std::move(moved)]() mutable { doomed = JSONValue(); }).join();

    ASSERT_EQ(items.size(), size_t(300));
    EXPECT_EQ(*item.member("name")->stringValue(), QStringLiteral("item 123"));
    EXPECT_EQ(item.member("tags")->element(1)->element(0)->stringValue(), QStringLiteral("b123"));
    // Of the 21 written members two are named m3, which leaves 20; m3 keeps position 3 and has the
    // later value.
    EXPECT_EQ(wide.size(), 20);
    EXPECT_EQ(wide.value("m3")->stringValue(), QStringLiteral("again"));
    EXPECT_EQ(wide.keys().at(3), QStringLiteral("m3"));
    EXPECT_EQ(copy.member("items")->element(299)->member("id")->int32Value(), 299);
    // Writing the copy, parsing that text and writing it again must give the same bytes.
    EXPECT_EQ(copy.data(), parsed(copy.data().toStdString()).data());

    JSONArray grown = items; // changed in place after the document died
    grown.push_back(JSONValue(true));
    // One element is added and the first removed, so there are 300 again: items[1] is now in front
    // and the added true is at index 299.
    grown.erase(grown.begin());
    EXPECT_EQ(grown.front(), items[1]);
    // Replaces the copy of the whole document by an array whose elements still come from that
    // document.
    copy = JSONValue(std::move(grown));
    EXPECT_EQ(copy.element(299)->boolValue(), true);
}

TEST(JSONParser, LargeDocumentsFailWithTheSameReasonAndOffset)
{
    // A failure deep inside a large document, after thousands of containers were made, reports as in a small one.
    const std::string good = largeDocument(250);
    struct Case {
        const char* name;
        std::string input;
        const char* reason;
        qsizetype offset;
    };
    // Finds the opening quote of the repeated "m3" in the last item. A 3 inserted there stands
    // where a key must begin, so the error offset is exactly this position.
    const size_t cut = good.rfind("\"m3\"");
    // The truncated text lacks just its final brace, so the error is at its very end; in the
    // trailing case the x comes after one space, at size plus 1.
    for (const Case& c : std::initializer_list<Case>{
             {"truncated", good.substr(0, good.size() - 1), "unexpected end", qsizetype(good.size() - 1)},
             {"bad member", good.substr(0, cut) + "3" + good.substr(cut), "expected key", qsizetype(cut)},
             {"trailing", good + " x", "unexpected trailing content", qsizetype(good.size() + 1)}}) {
        SCOPED_TRACE(c.name);
        const std::optional<JSONParseError> error = parseError(c.input);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->reason, QString::fromLatin1(c.reason));
        EXPECT_EQ(error->offset, c.offset);
    }
    // Shows that the unmodified document is valid, so the failures above come from the edits
    // alone.
    EXPECT_EQ(parsed(good).member("total")->int32Value(), 250);
}

TEST(JSONParser, StringsOfALargeDocumentStayIndependentValues)
{
    // A large document's strings share blocks of text. Copies kept after the document died must read as they did,
    // end in a terminator, and change (append, resize, write a unit) without ever changing another string, both
    // while others still share their block and once a string is its block's last user.
    struct Case {
        const char* name;
        std::string raw;
        QString text;
    };
    // Kept const and unchanged for the whole test, because the kept strings point back into this
    // vector.
    const std::vector<Case> cases{
        {"plain", "\"plain words\"", QStringLiteral("plain words")},
        {"short, recurring", "\"ok\"", QStringLiteral("ok")},
        {"escaped", "\"tab\\there \\\"q\\\"\"", QStringLiteral("tab\there \"q\"")},
        {"non-ASCII", "\"caf\xC3\xA9 \xE6\x98\x8E\"", QStringLiteral("caf\u00e9 \u660e")},
        {"surrogate pair", "\"\\ud83d\\ude42 ok\"", QStringLiteral("\U0001F642 ok")},
        {"long plain", '"' + std::string(5000, 'x') + '"', QString(5000, QLatin1Char('x'))},
        {"long escaped", '"' + std::string(3000, 'y') + "\\n\"", QString(3000, QLatin1Char('y')) + u'\n'},
        {"empty", "\"\"", QString::fromLatin1("")},
    };
    constexpr int rounds = 300;
    std::string input = "[";
    for (int round = 0; round < rounds; ++round) {
        for (const Case& c : cases) {
            if (input.size() > 1)
                input += ',';
            input += c.raw;
        }
    }
    input += ']';
    ASSERT_GT(input.size(), size_t(64 * 1024));

    struct Kept {
        const Case* from;
        QString text;
    };
    // Declared outside the block below, so the strings outlive the document they were taken from.
    std::vector<Kept> kept;
    {
        const JSONValue document = parsed(input);
        ASSERT_EQ(document.arrayValue()->size(), cases.size() * rounds);
        // Samples the first two rounds, the middle and the last one, which gives 32 strings from
        // different places in the input.
        for (const int round : {0, 1, rounds / 2, rounds - 1}) {
            for (size_t i = 0; i < cases.size(); ++i)
                kept.push_back({&cases[i], *document.element(qsizetype(round * cases.size() + i))->stringValue()});
        }
    }
    // Checks from the given index on, as the strings before it have already been changed and
    // released.
    const auto expectUnchanged = [&](size_t from) {
        for (size_t i = from; i < kept.size(); ++i) {
            SCOPED_TRACE(kept[i].from->name);
            EXPECT_EQ(kept[i].text, kept[i].from->text);
            // utf16() promises a terminated string, so the unit right after the text must be 0
            // even when other text shares the block.
            EXPECT_EQ(kept[i].text.utf16()[kept[i].text.size()], 0);
        }
    };
    expectUnchanged(0);
    // Change the first kept string, check it and all later ones, then let it go, until none is left.
    for (size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(kept[i].from->name);
        QString& text = kept[i].text;
        // Taken from the table and not from `text`: a copy of the kept string would be one more
        // user of its storage and alter what is tested.
        const QString expected = kept[i].from->text;
        // Comes before the write to text[0] because the empty case has no first unit until
        // something has been appended.
        text.append(QStringLiteral("!!"));
        EXPECT_EQ(text, expected + QStringLiteral("!!"));
        text.resize(text.size() + 40, QLatin1Char('z'));
        // The writing operator[] must give this string storage of its own if the old one is still
        // shared.
        text[0] = QLatin1Char('#');
        QString changed = expected + QStringLiteral("!!") + QString(40, QLatin1Char('z'));
        changed[0] = QLatin1Char('#');
        EXPECT_EQ(text, changed);
        EXPECT_EQ(text.utf16()[text.size()], 0);
        // Runs after each change, so a write that leaked into a neighbour in the same block shows
        // up at once.
        expectUnchanged(i + 1);
        // Dropping the string reduces the users of its block, so later rounds also reach strings
        // that are the last ones left in theirs.
        text = QString();
    }
}
