/*
 * Checks the mapping between JSON values and C++ structs through a sample record that covers the
 * supported field types. A struct takes part by supplying decodeFields and encodeFields overloads;
 * enums add a table of raw values. Decoding goes from text through the parser to a JSONValue and
 * then field by field into a default-constructed struct, and a mismatch throws an error carrying
 * the path and the reason. Encoding runs the same fields the other way.
 */
#include "core/foundation/JSONCodec.h"
#include "core/foundation/JSONParser.h"

#include <gtest/gtest.h>

using namespace vantrop;

namespace codectest {

enum class Mode { fix, natural };

} // namespace codectest

// Links each enumerator to its JSON text. The specialization has to be declared before the codec
// is first instantiated for Mode.
template <> struct vantrop::RawValues<codectest::Mode> {
    static constexpr std::array<std::pair<codectest::Mode, std::string_view>, 2> table{
        {{codectest::Mode::fix, "fix"}, {codectest::Mode::natural, "natural"}}};
};

namespace codectest {

struct Item {
    QString text;
    int count = 0;
    bool operator==(const Item&) const = default;
};

// The member initializers double as decoding defaults: a field that is absent or null keeps the
// value given here, such as -1 for size.
struct Record {
    QString email;
    std::optional<QString> displayName;
    bool hasPassword = false;
    qint64 size = -1;
    double score = 0.5;
    Mode mode = Mode::fix;
    std::optional<QStringList> providers;
    std::vector<Item> items;
    std::optional<Item> first;
    JSONValue extra;
    std::optional<QDateTime> created;
    std::optional<QUuid> id;
    bool operator==(const Record&) const = default;
};

// Lives in the namespace of Item so that the codec's templates can find it through
// argument-dependent lookup; the same holds for the other overloads below.
void decodeFields(const JSONFieldReader& reader, Item& item)
{
    // A required field must be present and not null; both cases are reported as "missing".
    reader.required("text", item.text);
    reader.optional("count", item.count);
}

void encodeFields(JSONFieldWriter& writer, const Item& item)
{
    writer.field("text", item.text);
    writer.field("count", item.count);
}

void decodeFields(const JSONFieldReader& reader, Record& record)
{
    reader.required("email", record.email);
    reader.optional("displayName", record.displayName);
    reader.optional("hasPassword", record.hasPassword);
    reader.optional("size", record.size);
    reader.optional("score", record.score);
    reader.optional("mode", record.mode);
    reader.optional("providers", record.providers);
    reader.optional("items", record.items);
    reader.optional("first", record.first);
    reader.optional("extra", record.extra);
    reader.optional("created", record.created);
    reader.optional("id", record.id);
}

// The order of these calls is the order of the keys in the output, which the tests compare
// literally.
void encodeFields(JSONFieldWriter& writer, const Record& record)
{
    writer.field("email", record.email);
    writer.field("displayName", record.displayName);
    writer.field("hasPassword", record.hasPassword);
    writer.field("size", record.size);
    writer.field("score", record.score);
    writer.field("mode", record.mode);
    writer.field("providers", record.providers);
    writer.field("items", record.items);
    writer.field("first", record.first);
    writer.field("extra", record.extra);
    writer.field("created", record.created);
    writer.field("id", record.id);
}

} // namespace codectest

using codectest::Item;
using codectest::Mode;
using codectest::Record;

namespace {

Record decodeText(const char* json)
{
    return decodeJSON<Record>(JSONParser::parse(json));
}

} // namespace

TEST(JSONCodec, DecodesWithDefaultsForAbsentAndNullMembers)
{
    // Null for displayName and size acts like absence, and the unknown member is ignored, so
    // everything but email must equal a fresh Record.
    const Record minimal = decodeText(R"({"email":"a@b.c","displayName":null,"size":null,"unknown":[1]})");
    Record expected;
    expected.email = "a@b.c";
    EXPECT_EQ(minimal, expected);

    // Covers several conversions: the size is 2 to the power 53, which a double holds exactly, the
    // whole number 3 is accepted for a double, the second item leaves its count at 0, and the
    // seven fraction digits of the time are cut to 123 milliseconds.
    const Record full = decodeText(R"({"email":"a@b.c","displayName":"A","hasPassword":true,"size":9007199254740992,
        "score":3,"mode":"natural","providers":["google"],"items":[{"text":"x","count":2},{"text":"y"}],
        "first":{"text":"z"},"extra":{"any":[null]},"created":"2024-05-01T10:20:30.1234567+00:00",
        "id":"6f9619ff-8b86-d011-b42d-00c04fc964ff"})");
    EXPECT_EQ(full.displayName, QStringLiteral("A"));
    EXPECT_TRUE(full.hasPassword);
    EXPECT_EQ(full.size, 9007199254740992LL);
    EXPECT_EQ(full.score, 3.0);
    EXPECT_EQ(full.mode, Mode::natural);
    EXPECT_EQ(full.providers, QStringList{"google"});
    EXPECT_EQ(full.items, (std::vector<Item>{{"x", 2}, {"y", 0}}));
    EXPECT_EQ(full.first, (Item{"z", 0}));
    EXPECT_EQ(full.extra, JSONValue(JSONObject{{"any", JSONArray{nullptr}}}));
    EXPECT_EQ(full.created, QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30, 123), Qt::UTC));
    EXPECT_EQ(full.id, QUuid::fromString(QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff")));

    // Encoding writes fields in order, leaves out empty optionals, and reads back equal.
    const JSONValue encoded = encodeJSON(full);
    EXPECT_EQ(encoded.objectValue()->keys(),
              QStringList({"email", "displayName", "hasPassword", "size", "score", "mode", "providers", "items",
                           "first", "extra", "created", "id"}));
    EXPECT_EQ(decodeJSON<Record>(encoded), full);
    // Only the empty std::optional members disappear. An empty vector and a null JSONValue are
    // still written, so "items" and "extra" remain.
    EXPECT_EQ(encodeJSON(minimal).objectValue()->keys(),
              QStringList({"email", "hasPassword", "size", "score", "mode", "items", "extra"}));
    EXPECT_EQ(encodeJSON(Item{"t", 3}).data(), QByteArray(R"({"text":"t","count":3})"));
}

TEST(JSONCodec, RejectsWrongShapes)
{
    struct Case {
        const char* json;
        const char* path;
        const char* reason;
    };
    // The path names the innermost offending value, with an index for array elements and a dot for
    // members, as in items[1].count; it is empty when the root is wrong. The numeric limits are
    // missed by one: 9223372036854775808 is one more than qint64 holds, and 2147483648 one more
    // than int holds. There is no coercion between strings, numbers and Bools, and the UUID is
    // refused because of its braces.
    for (const Case& c : std::initializer_list<Case>{
             {R"([])", "", "expected an object"},
             {R"(null)", "", "expected an object"},
             {R"({})", "email", "missing"},
             {R"({"email":null})", "email", "missing"},
             {R"({"email":1})", "email", "expected a string"},
             {R"({"email":"e","displayName":false})", "displayName", "expected a string"},
             {R"({"email":"e","hasPassword":"true"})", "hasPassword", "expected a Bool"},
             {R"({"email":"e","hasPassword":1})", "hasPassword", "expected a Bool"},
             {R"({"email":"e","size":"1"})", "size", "expected a number"},
             {R"({"email":"e","size":1.5})", "size", "expected a whole number in range"},
             {R"({"email":"e","size":9223372036854775808})", "size", "expected a whole number in range"},
             {R"({"email":"e","score":true})", "score", "expected a number"},
             {R"({"email":"e","mode":"formal"})", "mode", "unknown raw value"},
             {R"({"email":"e","mode":1})", "mode", "expected a string"},
             {R"({"email":"e","providers":"google"})", "providers", "expected an array"},
             {R"({"email":"e","providers":["a",null]})", "providers[1]", "expected a string"},
             {R"({"email":"e","items":[{"text":"x"},{"text":"y","count":2147483648}]})", "items[1].count",
              "expected a whole number in range"},
             {R"({"email":"e","items":[{"count":1}]})", "items[0].text", "missing"},
             {R"({"email":"e","first":[]})", "first", "expected an object"},
             {R"({"email":"e","created":"yesterday"})", "created", "Not an ISO 8601 timestamp"},
             {R"({"email":"e","id":"{6f9619ff-8b86-d011-b42d-00c04fc964ff}"})", "id", "expected a UUID"},
         }) {
        SCOPED_TRACE(c.json);
        try {
            decodeText(c.json);
            // Reached when decoding wrongly succeeds; it records a failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "decoded";
        } catch (const JSONDecodeError& error) {
            EXPECT_EQ(error.path, QString::fromLatin1(c.path));
            EXPECT_EQ(error.reason, QString::fromLatin1(c.reason));
        }
    }
    const JSONDecodeError error(QStringLiteral("items[0].text"), QStringLiteral("missing"));
    // what() joins path and reason into one message, while the two fields stay available
    // separately.
    EXPECT_STREQ(error.what(), "Cannot decode JSON at items[0].text: missing");
}

TEST(JSONCodec, IntegerRanges)
{
    // JSON numbers are doubles, so the bounds are tested on both sides: -2147483648 is the lowest
    // int and decodes, 2147483648 is one too many and throws.
    EXPECT_EQ(decodeJSON<int>(JSONValue(-2147483648.0)), std::numeric_limits<int>::min());
    EXPECT_THROW(decodeJSON<int>(JSONValue(2147483648.0)), JSONDecodeError);
    // The lowest qint64 is minus 2 to the power 63, which is exact as a double and so must be
    // accepted.
    EXPECT_EQ(decodeJSON<qint64>(JSONValue(-9223372036854775808.0)), std::numeric_limits<qint64>::min());
    EXPECT_THROW(decodeJSON<quint32>(JSONValue(-1)), JSONDecodeError);
    EXPECT_EQ(decodeJSON<quint32>(JSONValue(4294967295.0)), 4294967295u);
    // Negative zero is a whole number in range and becomes plain 0.
    EXPECT_EQ(decodeJSON<int>(JSONValue(-0.0)), 0);
    EXPECT_EQ(decodeJSON<std::optional<int>>(JSONValue()), std::nullopt);
    // Null is a legal element when the element type is optional; with plain strings, as in
    // providers[1] above, it is an error.
    EXPECT_EQ(decodeJSON<QList<std::optional<int>>>(JSONParser::parse("[1,null]")),
              (QList<std::optional<int>>{1, std::nullopt}));
}
