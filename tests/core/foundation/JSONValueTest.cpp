/*
 * Pins down how JSON values and objects behave in memory. The object tests come first and cover
 * member order, replacement, removal and the matching of names; the value tests then cover
 * equality, hashing, typed access, construction and UUID text. A typed accessor gives an optional
 * result, so a check such as EXPECT_FALSE(text.numberValue()) asks whether a result is absent,
 * while a comparison looks at the content. Two spellings of one accented word are shared by the
 * tests on canonically equivalent text.
 */
#include "core/foundation/JSONValue.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>

#include <limits>
#include <unordered_set>

using namespace vantrop;

namespace {

// These differ as plain QStrings, four UTF-16 units against five, so a test that treats them as
// one name or value proves that the comparison goes by canonical equivalence.
const QString composed = QStringLiteral("caf\u00e9");    // é as one scalar
const QString decomposed = QStringLiteral("cafe\u0301"); // e + combining acute

} // namespace

// A repeated name keeps the place of its first pair and takes the value of its last: a=1, b=2, a=3
// gives the keys a, b with a=3. A vector of entries follows the same merging rule, and fromPairs
// must keep b before a instead of sorting.
TEST(JSONObject, PairsKeepFirstPlaceAndLastValue)
{
    const JSONObject object{{"a", 1}, {"b", 2}, {"a", 3}};
    EXPECT_EQ(object.keys(), QStringList({"a", "b"}));
    EXPECT_EQ(object.value("a")->numberValue(), 3);
    EXPECT_EQ(object.value("b")->numberValue(), 2);
    EXPECT_EQ(JSONObject(std::vector<JSONObject::Entry>{{"x", 1}, {"x", 2}}).size(), 1);
    EXPECT_EQ(JSONObject::fromPairs(QList<std::pair<QString, int>>{{"b", 1}, {"a", 2}}).keys(),
              QStringList({"b", "a"}));
    EXPECT_EQ(JSONValue::object({{"k", "v"}}).member("k")->stringValue(), QStringLiteral("v"));
}

TEST(JSONObject, SetValueKeepsOrderRules)
{
    // Small objects are searched in a list, large ones through a table: run the rules on both.
    for (const int extra : {0, 40}) {
        SCOPED_TRACE(extra);
        JSONObject object{{"a", 1}, {"b", 2}, {"c", 3}};
        QStringList expected{"a", "b", "c"};
        for (int i = 0; i < extra; ++i) {
            // The value comes first and the name second, the reverse of a pair in the initializer
            // list.
            object.setValue(i, QStringLiteral("x%1").arg(i));
            expected.append(QStringLiteral("x%1").arg(i));
        }
        object.setValue(20, "b"); // existing name: place kept
        EXPECT_EQ(object.keys(), expected);
        EXPECT_EQ(object.value("b")->numberValue(), 20);
        object.setValue(std::nullopt, "missing"); // removing an absent name: nothing changes
        EXPECT_EQ(object.keys(), expected);
        object.setValue(std::nullopt, "a"); // removal keeps the others' order
        expected.removeFirst();
        EXPECT_EQ(object.keys(), expected);
        EXPECT_FALSE(object.contains("a"));
        object["a"] = 5; // a name added again goes last
        expected.append("a");
        EXPECT_EQ(object.keys(), expected);
        // Assigning nullopt through the subscript removes the member, just as setValue does with
        // nullopt.
        object["c"] = std::nullopt;
        expected.removeOne("c");
        EXPECT_EQ(object.keys(), expected);
        for (const QString& name : expected)
            EXPECT_TRUE(object.value(name)) << name.toStdString();
        // The callback edits the member's optional in place: b holds 20 from the earlier setValue,
        // so it ends at 21. Resetting the optional removes the member. For an absent name the
        // callback starts with an empty optional, which is why "new" becomes 1 and not 0.
        object.update("b", [](std::optional<JSONValue>& value) { value = *value->numberValue() + 1; });
        EXPECT_EQ(object.value("b")->numberValue(), 21);
        object.update("b", [](std::optional<JSONValue>& value) { value.reset(); });
        EXPECT_FALSE(object.contains("b"));
        object.update("new", [](std::optional<JSONValue>& value) { value = value ? 0 : 1; });
        EXPECT_EQ(object.value("new")->numberValue(), 1);
    }
    JSONObject empty;
    EXPECT_TRUE(empty.isEmpty());
    empty.setValue(JSONValue(), "n"); // null is a value, not a removal
    EXPECT_FALSE(empty.isEmpty());
    EXPECT_TRUE(empty.value("n")->isNull());
}

TEST(JSONObject, NamesCompareByCanonicalForm)
{
    for (const int extra : {0, 40}) {
        SCOPED_TRACE(extra);
        JSONObject object;
        for (int i = 0; i < extra; ++i)
            object.setValue(i, QStringLiteral("x%1").arg(i));
        object.setValue(1, decomposed);
        object.setValue(2, composed); // same member: first spelling kept, value replaced
        // Two calls with two spellings must add one member only, so the size is extra + 1.
        EXPECT_EQ(object.size(), extra + 1);
        EXPECT_EQ(object.keys().last(), decomposed);
        EXPECT_EQ(object.value(composed)->numberValue(), 2);
        EXPECT_EQ(object.value(QStringView(decomposed))->numberValue(), 2);
        EXPECT_EQ(object.value("caf\xC3\xA9")->numberValue(), 2); // UTF-8 literal
        object.setValue(3, QStringLiteral("\u212A"));             // KELVIN SIGN is canonically the letter K
        EXPECT_EQ(object.value("K")->numberValue(), 3);
        // Removal by the composed spelling has to find the member stored under the decomposed one.
        // The member added after it must still be found by name once the earlier one is gone.
        object.setValue(std::nullopt, composed);
        EXPECT_FALSE(object.contains(decomposed));
        EXPECT_EQ(object.value("K")->numberValue(), 3);
    }
}

TEST(JSONValue, EqualityAndHashing)
{
    // Both objects hold the same members, in opposite order and with 1 against 1.0. They are equal
    // and hash alike, yet their written bytes differ because writing keeps insertion order.
    const JSONValue ab(JSONObject{{"a", 1}, {"b", JSONArray{"x", true}}});
    const JSONValue ba(JSONObject{{"b", JSONArray{"x", true}}, {"a", 1.0}});
    EXPECT_EQ(ab, ba);
    EXPECT_NE(ab.data(), ba.data());
    EXPECT_EQ(qHash(ab, 7), qHash(ba, 7));
    EXPECT_EQ(std::hash<JSONValue>()(ab), std::hash<JSONValue>()(ba));

    struct Pair {
        JSONValue a;
        JSONValue b;
        bool equal;
    };
    // Each row is checked in both directions. A null QString is an empty string and not JSON null,
    // and NaN is unequal even to itself.
    for (const Pair& p : std::initializer_list<Pair>{
             {1, 1.0, true},
             {0.0, -0.0, true},
             {composed, decomposed, true},
             {JSONObject{{composed, 1}}, JSONObject{{decomposed, 1}}, true},
             {JSONArray{decomposed}, JSONArray{composed}, true},
             {QStringLiteral("\u212B"), QStringLiteral("\u00C5"), true}, // ANGSTROM SIGN and Å
             {nullptr, JSONValue(), true},
             {1, true, false},
             {QStringLiteral("1"), 1, false},
             {JSONValue(), QString(), false},
             {JSONValue(), false, false},
             {JSONArray{}, JSONObject{}, false},
             {JSONArray{1, 2}, JSONArray{2, 1}, false},
             {JSONArray{1}, JSONArray{1, 1}, false},
             {JSONObject{{"a", 1}}, JSONObject{{"a", 1}, {"b", 1}}, false},
             {JSONObject{{"a", 1}}, JSONObject{{"b", 1}}, false},
             {JSONObject{{"a", 1}}, JSONObject{{"a", 2}}, false},
             {QStringLiteral("e"), QStringLiteral("\u00e9"), false},
             {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(), false},
         }) {
        SCOPED_TRACE(p.a.text().toStdString() + " vs " + p.b.text().toStdString());
        EXPECT_EQ(p.a == p.b, p.equal);
        EXPECT_EQ(p.b.isEqual(p.a), p.equal);
        // Unequal values may share a hash, so hashes are compared for equal pairs only.
        if (p.equal) {
            EXPECT_EQ(qHash(p.a, 11), qHash(p.b, 11));
        }
    }

    // Usable as keys of Qt and standard containers.
    QSet<JSONValue> set{composed, decomposed, ab, ba, 0.0, -0.0};
    EXPECT_EQ(set.size(), 3);
    std::unordered_set<JSONValue> standard{composed, decomposed, 1, 1.0};
    EXPECT_EQ(standard.size(), 2u);
}

TEST(JSONValue, AccessorsNeverConvert)
{
    const JSONValue number(5);
    const JSONValue text("5");
    const JSONValue flag(true);
    const JSONValue list(JSONArray{1, "two"});
    const JSONValue object(JSONObject{{"k", "v"}});
    const JSONValue null;

    EXPECT_EQ(number.numberValue(), 5.0);
    EXPECT_FALSE(text.numberValue());
    EXPECT_FALSE(text.int32Value());
    EXPECT_FALSE(number.stringValue());
    EXPECT_FALSE(number.boolValue());
    EXPECT_FALSE(JSONValue(1).boolValue());
    EXPECT_EQ(flag.boolValue(), true);
    EXPECT_FALSE(null.stringValue());
    EXPECT_TRUE(null.isNull());
    // A null QString still makes a string value; JSON null comes from the default constructor or
    // nullptr.
    EXPECT_FALSE(JSONValue(QString()).isNull());
    EXPECT_FALSE(list.member("k"));
    EXPECT_EQ(object.member("k")->stringValue(), QStringLiteral("v"));
    EXPECT_FALSE(object.member("missing"));
    EXPECT_FALSE(object.arrayValue());
    EXPECT_EQ(list.element(1)->stringValue(), QStringLiteral("two"));
    // The list has two elements, so 0 and 1 are the valid indexes. Either side of that range gives
    // an absent result, and so does asking an object for an element by index.
    EXPECT_FALSE(list.element(-1));
    EXPECT_FALSE(list.element(2));
    EXPECT_FALSE(object.element(0));
    EXPECT_EQ(list.arrayValue()->size(), 2u);
    EXPECT_EQ(object.objectValue()->size(), 1);
    EXPECT_EQ(text.stringValue().value_or("none"), QStringLiteral("5"));
    EXPECT_EQ(number.stringValue().value_or("none"), QStringLiteral("none"));
    const std::optional<QString> copied = text.stringValue();
    EXPECT_EQ(copied, QStringLiteral("5"));
    EXPECT_THROW(number.stringValue().value(), std::bad_optional_access);
}

// A result exists only for a whole number within the qint32 range, both ends included: 2147483647
// converts, 2147483648 and 1.5 do not. Negative zero gives 0, and the text "5" is not read as a
// number.
TEST(JSONValue, Int32Value)
{
    struct Case {
        JSONValue value;
        std::optional<qint32> result;
    };
    for (const Case& c : std::initializer_list<Case>{
             {2147483647, 2147483647},
             {-2147483648.0, std::numeric_limits<qint32>::min()},
             {-0.0, 0},
             {2147483648.0, std::nullopt},
             {-2147483649.0, std::nullopt},
             {1.5, std::nullopt},
             {std::numeric_limits<double>::infinity(), std::nullopt},
             {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
             {"5", std::nullopt},
         }) {
        SCOPED_TRACE(c.value.text().toStdString());
        EXPECT_EQ(c.value.int32Value(), c.result);
    }
}

TEST(JSONValue, Construction)
{
    // 2 to the power 40 needs more than 32 bits but is far below 2 to the power 53, so a double
    // holds it exactly.
    EXPECT_EQ(JSONValue(qint64(1) << 40).numberValue(), 1099511627776.0);
    EXPECT_EQ(JSONValue(7u).numberValue(), 7.0);
    EXPECT_EQ(JSONValue(2.5f).numberValue(), 2.5);
    EXPECT_EQ(JSONValue("caf\xC3\xA9").stringValue(), composed);
    EXPECT_EQ(JSONValue(QLatin1StringView("x")).stringValue(), QStringLiteral("x"));
    EXPECT_EQ(JSONValue(QStringList{"a", "b"}), JSONValue(JSONArray{"a", "b"}));
    EXPECT_EQ(JSONValue(QList<int>{1, 2}), JSONValue(JSONArray{1, 2}));
    // std::vector<bool> hands out proxy objects instead of bool references, so its conversion
    // deserves a check of its own.
    EXPECT_EQ(JSONValue(std::vector<bool>{true}), JSONValue(JSONArray{true}));
    EXPECT_TRUE(JSONValue::stringOrNull(std::nullopt).isNull());
    EXPECT_EQ(JSONValue::stringOrNull(QStringLiteral("t")).stringValue(), QStringLiteral("t"));
    EXPECT_EQ(JSONValue(false).kind(), JSONValue::Kind::boolean);

    // A copy never shares changes with the original.
    JSONObject original{{"a", 1}};
    const JSONValue copy(original);
    original.setValue(2, "a");
    EXPECT_EQ(copy.member("a")->numberValue(), 1);

    // Assigning a part of a value to the value itself.
    JSONValue nested(JSONArray{JSONArray{1, 2}, 3});
    // The result must be the inner array whole, [1, 2], although the same statement replaces the
    // outer array that held it.
    nested = *nested.element(0);
    EXPECT_EQ(nested, JSONValue(JSONArray{1, 2}));
    JSONValue holder(JSONObject{{"a", JSONObject{{"b", "text"}}}});
    holder = *holder.member("a");
    EXPECT_EQ(holder, JSONValue(JSONObject{{"b", "text"}}));
    JSONObject object{{"a", 1}, {"b", 2}};
    // The right side of an assignment is evaluated first since C++17, so b is looked up before the
    // subscript touches the object. What was found must still be usable when it is stored under a.
    object["a"] = *object.value("b");
    EXPECT_EQ(object.value("a")->numberValue(), 2);
}

TEST(JSONValue, UUIDs)
{
    const QUuid uuid = QUuid::fromString(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"));
    const JSONValue value = JSONValue::fromUUID(uuid);
    // The text form is lower case without braces, whatever the spelling the QUuid was read from;
    // reading accepts upper case too.
    EXPECT_EQ(value.stringValue(), QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff"));
    EXPECT_EQ(value.uuidValue(), uuid);
    EXPECT_EQ(JSONValue("6F9619FF-8B86-D011-B42D-00C04FC964FF").uuidValue(), uuid);
    // The nil UUID is a present result that equals QUuid(), not an absent one.
    EXPECT_EQ(JSONValue("00000000-0000-0000-0000-000000000000").uuidValue(), QUuid());
    // The rows break the 8-4-4-4-12 form in turn: braces, no hyphens, a digit short, a digit too
    // many, an underscore for a hyphen, a letter that is no hex digit, the first hyphen one place
    // early with the length still 36, and empty text.
    for (const char* text : {"{6f9619ff-8b86-d011-b42d-00c04fc964ff}", "6f9619ff8b86d011b42d00c04fc964ff",
                             "6f9619ff-8b86-d011-b42d-00c04fc964f", "6f9619ff-8b86-d011-b42d-00c04fc964fff",
                             "6f9619ff-8b86-d011-b42d_00c04fc964ff", "6f9619ff-8b86-d011-b42d-00c04fc964fg",
                             "6f9619f-f8b86-d011-b42d-00c04fc964ff", ""}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(JSONValue(text).uuidValue());
    }
    EXPECT_FALSE(JSONValue(1).uuidValue());
}
