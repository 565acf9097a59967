// What an entry's origin row shows per origin, for redone and standalone entries and as the row opens.
#include "app/ask/AskOriginRow.h"
#include "AskTestEntries.h"

#include "app/ask/AskEntry.h"
#include "core/foundation/L.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace vantrop {
namespace {

// Expected strings come from the same lookup as the row's own, so a changed wording does not break
// the tests.
QString text(const char* key)
{
    return L::text(QString::fromLatin1(key));
}

// Two origins may share a look: the paste button shows what an ordinary paste shows. Being redone
// outranks the origin, so a redone screenshot gets the rotate icon and its tip.
TEST(AskOriginRow, IconTipAndNameByOrigin)
{
    const QString question = QStringLiteral("How do I say it politely?");
    struct Case {
        const char* name;
        AskOrigin origin;
        bool redone;
        const char* icon;
        const char* tipKey;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"typed", AskOrigin::typed, false, "keyboard", "ask.origin.typed"},
             {"pasted", AskOrigin::pasted, false, "clipboard", "ask.origin.pasted"},
             {"paste button: as pasted", AskOrigin::pasteButton, false, "clipboard", "ask.origin.pasted"},
             {"screenshot", AskOrigin::screenshot, false, "scanText", "ask.origin.screenshot"},
             {"copied", AskOrigin::copied, false, "copy", "ask.origin.copied"},
             {"grammar key", AskOrigin::grammarKey, false, "spellCheck", "ask.origin.grammarKey"},
             {"redone, whatever the origin", AskOrigin::screenshot, true, "rotateCw", "ask.origin.redone"},
         }) {
        SCOPED_TRACE(c.name);
        auto entry = test::entry(question, AskCard::answer(), c.origin, c.redone);
        // Created after the entry and therefore destroyed before it, since the row is handed only
        // a plain pointer.
        AskOriginRow row;
        row.setEntry(entry.get());
        EXPECT_EQ(row.icon(), QString::fromLatin1(c.icon));
        EXPECT_EQ(row.tip(), text(c.tipKey));
        EXPECT_EQ(row.accessibleName(), text(c.tipKey) + QStringLiteral(": ") + question);
    }
}

// An ordinary row shows the question and a standalone one puts a label before it. A redone row
// shows the kind it was redone as instead of the question, or the choice caption if it has no
// card.
TEST(AskOriginRow, LineAndWrappingFollowTheEntry)
{
    const QString question = QStringLiteral("a long question that goes on and on");
    struct Case {
        const char* name;
        bool redone;
        bool standalone;
        std::optional<AskCard> card;
        QString line;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"ordinary", false, false, AskCard::answer(), question},
             {"standalone", false, true, AskCard::answer(),
              text("ask.source.standalone") + QStringLiteral(" · ") + question},
             {"redone as grammar", true, false, AskCard::grammar(),
              L::text(QStringLiteral("ask.redone"), {{QStringLiteral("kind"), text("ask.kind.grammar")}})},
             {"redone without a card: the choice caption", true, false, std::nullopt,
              L::text(QStringLiteral("ask.redone"), {{QStringLiteral("kind"), text("ask.kind.choice")}})},
         }) {
        SCOPED_TRACE(c.name);
        auto entry = test::entry(question, c.card, AskOrigin::typed, c.redone, c.standalone);
        AskOriginRow row;
        row.setEntry(entry.get());
        EXPECT_EQ(row.line(), c.line);
        EXPECT_EQ(row.wraps(), c.redone) << "a redone entry shows every line even when closed";
        // Attached after setEntry, so it counts only what opening the source causes.
        QSignalSpy changes(&row, &AskOriginRow::changed);
        entry->open()->setSourceOpen(true);
        // At least one signal is needed for a view to read the row again; the exact number is left
        // open.
        EXPECT_GE(changes.count(), 1);
        EXPECT_TRUE(row.wraps());
    }
}

} // namespace
} // namespace vantrop
