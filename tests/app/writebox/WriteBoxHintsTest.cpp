/*
 * Checks, case by case, how a hint text is cut into pieces with key caps and which language badge
 * goes with a text. Each test walks a table in which a row holds the input and the expected
 * outcome, and the row's name is traced so that a failure tells which one broke. Hint pieces are
 * first spelled as one line of text, which keeps the expected values readable in the table.
 */
#include "app/writebox/WriteBoxHints.h"

#include "core/foundation/L.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace vantrop {
namespace {

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// Pieces written as "plain[key]plain|next piece", keys in brackets.
QString spelled(const QList<QList<HintRun>>& pieces)
{
    QStringList out;
    for (const QList<HintRun>& piece : pieces) {
        QString shown;
        for (const HintRun& run : piece)
            shown += run.key ? QStringLiteral("[") + run.text + QStringLiteral("]") : run.text;
        out.append(shown);
    }
    // An empty list and a single empty piece both spell as the empty string.
    return out.join(u'|');
}

TEST(WriteBoxHints, PiecesAndKeyCaps)
{
    struct Case {
        const char* name;
        const char* hint;
        const char* pieces;
    };
    // A break falls after a dot and its space: "a ·  · b" gives "a ·", then " ·" from the second
    // space and dot, then "b".
    for (const Case& c : std::initializer_list<Case>{
             {"one piece without a dot", "Press {enter} to fill", "Press [↵] to fill"},
             {"dots stay before each break", "{enter} fill · {shiftEnter} new line · {esc} close",
              "[↵] fill ·|[⇧↵] new line ·|[Esc] close"},
             {"tab token", "{tab} accept", "[Tab] accept"},
             {"unknown name stays literal", "{return} fill", "{return} fill"},
             {"brace without a close stays literal", "a { b {enter}", "a { b [↵]"},
             {"nested open brace", "{{enter}}", "{[↵]}"},
             {"empty pieces remain", "a ·  · b", "a ·| ·|b"},
             {"empty hint", "", ""},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(spelled(hintPieces(utf8(c.hint))), utf8(c.pieces));
    }
}

TEST(WriteBoxHints, LanguageBadge)
{
    // Expected badges are built from the same text keys, so the cases hold in whichever language
    // is loaded.
    const QString other = L::text(QStringLiteral("lang.input.other"));
    const auto direction = [](const QString& name) {
        return L::text(QStringLiteral("express.direction"), {{QStringLiteral("from"), name}});
    };
    struct Case {
        const char* name;
        int mix;
        std::optional<QString> language;
        std::optional<QString> badge;
    };
    // With mix 0 a known language still gives no badge. With mix 2 the tag's case and region do
    // not count, so "ZH-Hant" reads as zh, and a missing language does too.
    for (const Case& c : std::initializer_list<Case>{
             {"latin text has none", 0, QStringLiteral("en"), std::nullopt},
             {"mixed text", 1, std::nullopt, L::text(QStringLiteral("writeBox.mixed"))},
             {"non-latin before a result reads zh", 2, std::nullopt,
              direction(L::text(QStringLiteral("lang.input.zh")))},
             {"upper-case tag with region", 2, QStringLiteral("ZH-Hant"),
              direction(L::text(QStringLiteral("lang.input.zh")))},
             {"known code", 2, QStringLiteral("ja"), direction(L::text(QStringLiteral("lang.input.ja")))},
             {"code without a name", 2, QStringLiteral("xx"), direction(other)},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(languageBadge(c.mix, c.language), c.badge);
    }
}

} // namespace
} // namespace vantrop
