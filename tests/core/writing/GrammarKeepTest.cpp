#include "core/writing/GrammarKeep.h"
#include "core/writing/GrammarMessage.h"

#include "core/foundation/JSONParser.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

JSONValue parse(const char* json)
{
    return JSONParser::parse(QByteArray(json));
}

TEST(GrammarMessage, JsonCutsContentAtCharacters)
{
    const GrammarMessage message{QStringLiteral("id-1"), GrammarMessage::user, QStringLiteral("Why \"has\"?"), {3, 1}};
    EXPECT_EQ(message.json().data(),
              QByteArray(R"({"id":"id-1","role":"user","content":"Why \"has\"?","focus":[3,1]})"));

    struct Case {
        const char* name;
        QString content;
        QString sent;
    };
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    for (const Case& c : std::initializer_list<Case>{
             {"25000 characters", QString(25000, u'a'), QString(20000, u'a')},
             {"exactly the limit", QString(20000, u'b'), QString(20000, u'b')},
             {"an emoji of several scalars is one character", QString(19999, u'a') + family + family,
              QString(19999, u'a') + family},
             {"a letter with its mark stays whole", QString(19999, u'a') + QStringLiteral("e\u0301x"),
              QString(19999, u'a') + QStringLiteral("e\u0301")},
         }) {
        SCOPED_TRACE(c.name);
        const GrammarMessage m{QStringLiteral("i"), GrammarMessage::assistant, c.content, {}};
        EXPECT_EQ(m.json().member(QStringLiteral("content")), JSONValue(c.sent));
    }
}

TEST(GrammarKeep, KeepableOneByOne)
{
    struct Case {
        const char* severity;
        bool undone;
        bool keepable;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"", false, true},
             {"error", false, true},
             {"unnatural", false, true},
             {"Error", false, false},
             {"style", false, false},
             {"error", true, false},
             {"unnatural", true, false},
         }) {
        SCOPED_TRACE(std::string(c.severity) + (c.undone ? " undone" : ""));
        EXPECT_EQ(GrammarKeep::isKeepable(QString::fromUtf8(c.severity), c.undone), c.keepable);
    }
}

TEST(GrammarKeep, KeepAllTakesErrorsWorthANote)
{
    const QList<GrammarKeep::Change> changes{
        {0, QStringLiteral("error"), {}, false},
        {1, QStringLiteral("unnatural"), {}, false},
        {2, QString(), {QStringLiteral("punctuation")}, false},
        {3, QStringLiteral("error"), {QStringLiteral("punctuation"), QStringLiteral("tense")}, false},
        {4, QStringLiteral("error"), {}, true},
    };
    EXPECT_EQ(GrammarKeep::keepable(changes, {3}), QList<int>{0});
    EXPECT_EQ(GrammarKeep::keepable(changes, {}), (QList<int>{0, 3}));
    EXPECT_EQ(
        GrammarKeep::keepable({{7, QString(), {QStringLiteral("capitalization"), QStringLiteral("punctuation")}, false},
                               {5, QString(), {QStringLiteral("word-order")}, false}},
                              {}),
        QList<int>{5});
}

TEST(GrammarKeep, CompactRecordKeepsFourMembers)
{
    EXPECT_EQ(GrammarKeep::compactRecord(JSONValue(QStringLiteral("x"))).data(),
              QByteArray(R"({"draft":null,"output":null,"meaning":null,"items":[]})"));
    const JSONValue record = parse(R"({"id":"r","items":[1],"scene":"chat","meaning":{"a":1},"output":"O","draft":"D",
                                       "kept":[1],"client":"mac","extra":true})");
    EXPECT_EQ(GrammarKeep::compactRecord(record).data(),
              QByteArray(R"({"draft":"D","output":"O","meaning":{"a":1},"items":[1]})"));
    EXPECT_EQ(GrammarKeep::compactRecord(parse(R"({"draft":null,"items":null})")).data(),
              QByteArray(R"({"draft":null,"output":null,"meaning":null,"items":null})"));
}

TEST(GrammarKeep, ReadIntListIsLenient)
{
    EXPECT_EQ(GrammarKeep::readIntList(parse(R"([1, 2.9, -1.5, "3", 1e12, null, 999999999, -1e9])")),
              (QList<int>{1, 2, -1, 999999999}));
    EXPECT_TRUE(GrammarKeep::readIntList(parse(R"({"0":1})")).isEmpty());
    EXPECT_TRUE(GrammarKeep::readIntList(JSONValue()).isEmpty());
}

TEST(KeepResult, KeptCountsKeepTheLargestCountPerRequestedOrdinal)
{
    EXPECT_EQ(KeepResult::keptCounts(parse(R"([{"ordinal":2,"occurrences":3},{"ordinal":2.5,"occurrences":1},
                                               {"ordinal":7},{"ordinal":9,"occurrences":4},
                                               {"ordinal":2,"occurrences":1}])"),
                                     {2, 3, 7}),
              (QMap<int, int>{{2, 3}, {3, 1}, {7, 0}}));
    EXPECT_EQ(KeepResult::keptCounts(parse(R"([5, {"ordinal":"1"}, {"ordinal":-0.5,"occurrences":-4},
                                               {"ordinal":1,"occurrences":1e300}, {"ordinal":1e300}])"),
                                     {-1, 0, 1}),
              (QMap<int, int>{{-1, 0}, {1, 0}}));
    EXPECT_TRUE(KeepResult::keptCounts(parse(R"({"ordinal":1})"), {1}).isEmpty());
}

} // namespace
} // namespace vantrop
