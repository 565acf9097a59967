#include "core/writing/WritingRecord.h"

#include "core/foundation/JSONParser.h"
#include "core/foundation/JSONValue.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace vantrop {
namespace {

WriteChange change(const char* from, const char* to, const char* severity = "error", std::optional<int> group = {},
                   std::optional<UnitRange> output = {})
{
    WriteChange c;
    c.from = QString::fromUtf8(from);
    c.to = QString::fromUtf8(to);
    c.severity = QString::fromUtf8(severity);
    c.group = group;
    c.outputRange = output;
    return c;
}

const QString output = QStringLiteral("I have an apple.\nShe goes home");

// "  i has a apple.\r\nshe go home\r\n", corrected in two sentences; the second is a server group.
WriteResult twoSentences()
{
    WriteResult result;
    result.language = QStringLiteral("en");
    result.corrected = output;
    result.meaning = QStringLiteral("m");
    WriteChange first = change("i has", "I have");
    first.kind = QStringLiteral("grammar");
    first.note = QStringLiteral("n1");
    first.points = {
        WritePoint{QStringLiteral("verb"), QStringLiteral("k"), QStringLiteral("has"), QStringLiteral("have")}};
    result.changes = {
        first,
        change("a", "an"),
        change("go", "goes", "unnatural", 1, UnitRange{21, 25}),
        change("", ""),
        change("apple", "", "error", 7), // a group number the result does not have
    };
    WriteGroup group;
    group.group = 1;
    group.draftRange = {17, 28};
    group.outputRange = {17, 30};
    group.sentence = QStringLiteral(" she go home ");
    group.correctedSentence = QStringLiteral("She goes home");
    WriteGroup repeated = group;
    repeated.sentence = QStringLiteral("the second group of that number");
    result.groups = {group, repeated};
    return result;
}

TEST(WritingRecord, WritesTheGoldenRecord)
{
    const QString text = makeRecordJSON(twoSentences(), {2}, QStringLiteral("  i has a apple.\r\nshe go home\r\n"),
                                        output, WriteMode::fix, WriteScene::email, QStringLiteral("Thunderbird"),
                                        std::nullopt, QStringLiteral("018cc251-f400-7000-8000-000000000001"));
    const QString golden = QString::fromUtf8(
        R"({"id":"018cc251-f400-7000-8000-000000000001","draft":"i has a apple.\nshe go home",)"
        R"("output":"I have an apple.\nShe goes home","meaning":"m","mode":"fix","scene":"email","inputLang":"en",)"
        R"("app":"Thunderbird","host":null,"items":[)"
        R"({"ordinal":1,"from":"i has","to":"I have","kind":"grammar","note":"n1","severity":"error",)"
        R"("points":[{"code":"verb","key":"k","from":"has","to":"have"}],"undone":false,)"
        R"("sentence":"i has a apple.","correctedSentence":"I have an apple."},)"
        R"({"ordinal":2,"from":"a","to":"an","kind":"","note":"","severity":"error","points":[],"undone":false,)"
        R"("sentence":"i has a apple.","correctedSentence":"I have an apple."},)"
        R"({"ordinal":3,"from":"go","to":"goes","kind":"","note":"","severity":"unnatural","points":[],)"
        R"("undone":true,"sentence":"she go home","correctedSentence":"She go home"},)"
        R"({"ordinal":4,"from":"","to":"","kind":"","note":"","severity":"error","points":[],"undone":false,)"
        R"("sentence":null,"correctedSentence":null},)"
        R"({"ordinal":5,"from":"apple","to":"","kind":"","note":"","severity":"error","points":[],"undone":false,)"
        R"("sentence":"i has a apple.","correctedSentence":null}]})");
    EXPECT_EQ(text, golden);
}

TEST(WritingRecord, CutsDraftAndSentencesWithoutSplittingCharacters)
{
    // The 2000th unit of the draft is the first half of an emoji: the draft keeps 1999 units and stays valid text.
    const QString draft = QString(1999, u'a') + QStringLiteral("\U0001F600b");
    WriteResult result;
    result.corrected = draft;
    const JSONValue record = JSONParser::parse(
        makeRecordJSON(result, {}, draft, draft, WriteMode::fix, WriteScene::general, std::nullopt, std::nullopt, "r"));
    EXPECT_EQ(record.member("draft")->stringValue().value_or(QString()), QString(1999, u'a'));
    EXPECT_TRUE(record.member("app")->isNull());

    // A sentence of 600 characters is cut to 500, a group's sentence as well as one found around a change.
    const QString longSentence = QString(600, u'x') + u'.';
    WriteResult grouped;
    grouped.corrected = longSentence;
    grouped.changes = {change("xx", "xx", "error", 1), change("xxx", "xxx")};
    WriteGroup group;
    group.group = 1;
    group.outputRange = {0, 601};
    group.sentence = longSentence;
    grouped.groups = {group};
    const JSONValue cut = JSONParser::parse(makeRecordJSON(grouped, {}, longSentence, longSentence, WriteMode::fix,
                                                           WriteScene::general, std::nullopt, std::nullopt, "r"));
    const JSONArray& items = *cut.member("items")->arrayValue();
    ASSERT_EQ(items.size(), 2u);
    for (const JSONValue& item : items) {
        EXPECT_EQ(item.member("sentence")->stringValue().value_or(QString()), QString(500, u'x'));
        EXPECT_EQ(item.member("correctedSentence")->stringValue().value_or(QString()), QString(500, u'x'));
    }
}

TEST(WritingRecord, FindsTheSentenceAroundASnippet)
{
    struct Case {
        const char* name;
        const char* snippet;
        const char* text;
        std::optional<QString> sentence;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"the first sentence starts the text", "has", "i has cat. It runs.", QStringLiteral("i has cat.")},
             {"the last sentence runs to the end", "runs", "A cat. It runs", QStringLiteral("It runs")},
             {"a middle sentence after a line break", "go", "One!\n she go home? Yes.", QStringLiteral("she go home?")},
             {"full-width ends", "好", "你好。我很好！", QStringLiteral("你好。")},
             {"the first occurrence counts", "a", "No. a b. a c.", QStringLiteral("a b.")},
             {"an empty snippet", "", "text", std::nullopt},
             {"a snippet not in the text", "dog", "A cat.", std::nullopt},
             {"the search is case-sensitive", "CAT", "A cat.", std::nullopt},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sentenceAround(QString::fromUtf8(c.snippet), QString::fromUtf8(c.text)), c.sentence);
    }
}

TEST(WritingRecord, MakesVersionSevenIdentifiers)
{
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(1704067200000, Qt::UTC);
    const QString a = uuidV7String(date);
    const QString b = uuidV7String(date);
    const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_TRUE(a.startsWith(QStringLiteral("018cc251-f400-")));
    EXPECT_TRUE(b.startsWith(QStringLiteral("018cc251-f400-")));
    EXPECT_NE(a, b);
    EXPECT_TRUE(
        uuidV7String(QDateTime::fromMSecsSinceEpoch(-5000, Qt::UTC)).startsWith(QStringLiteral("00000000-0000-7")));
}

} // namespace
} // namespace vantrop
