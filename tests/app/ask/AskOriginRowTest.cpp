// What an entry's origin row shows per origin, for redone and standalone entries and as the row opens, and the
// hot-key hint under the Ask input with the keys as Linux users read them.
#include "app/ask/AskOriginRow.h"
#include "app/ask/AskEntry.h"
#include "app/ask/AskInputHint.h"
#include "core/foundation/L.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace vantrop {
namespace {

QString text(const char* key)
{
    return L::text(QString::fromLatin1(key));
}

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
        auto entry = std::make_shared<AskEntry>(question, c.origin, CaptureSource{}, std::nullopt, std::nullopt,
                                                c.redone, AskCard::answer(), false);
        AskOriginRow row;
        row.setEntry(entry.get());
        EXPECT_EQ(row.icon(), QString::fromLatin1(c.icon));
        EXPECT_EQ(row.tip(), text(c.tipKey));
        EXPECT_EQ(row.accessibleName(), text(c.tipKey) + QStringLiteral(": ") + question);
    }
}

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
        auto entry = std::make_shared<AskEntry>(question, AskOrigin::typed, CaptureSource{}, std::nullopt, std::nullopt,
                                                c.redone, c.card, c.standalone);
        AskOriginRow row;
        row.setEntry(entry.get());
        EXPECT_EQ(row.line(), c.line);
        EXPECT_EQ(row.wraps(), c.redone) << "a redone entry shows every line even when closed";
        QSignalSpy changes(&row, &AskOriginRow::changed);
        entry->setSourceOpen(true);
        EXPECT_GE(changes.count(), 1);
        EXPECT_TRUE(row.wraps());
    }
}

TEST(AskInputHint, NamesTheKeysAsLinuxUsersReadThem)
{
    struct Case {
        const char* name;
        QString clipboard;
        QString quick;
        QString hint;
    };
    const auto translate = [](const char* key) {
        return L::text(QStringLiteral("main.empty.translate"), {{QStringLiteral("clipboard"), QString::fromUtf8(key)}});
    };
    const auto quick = [](const char* key) {
        return L::text(QStringLiteral("main.empty.quick"), {{QStringLiteral("quick"), QString::fromUtf8(key)}});
    };
    for (const Case& c : std::initializer_list<Case>{
             {"both keys", QStringLiteral("⇧⌘1"), QStringLiteral("⇧⌘0"),
              translate("Ctrl+Shift+1") + QLatin1Char('\n') + quick("Ctrl+Shift+0")},
             {"no quick-translate key", QStringLiteral("⌥⌘T"), QString(), translate("Ctrl+Alt+T")},
             {"control is Super", QStringLiteral("⌃⇧2"), QString(), translate("Super+Shift+2")},
         }) {
        SCOPED_TRACE(c.name);
        const QString hint = AskInputHint::text(c.clipboard, c.quick);
        EXPECT_EQ(hint, c.hint);
        for (const QChar symbol : {QChar(0x2318), QChar(0x2325), QChar(0x2303), QChar(0x21e7)})
            EXPECT_FALSE(hint.contains(symbol));
    }
}

} // namespace
} // namespace vantrop
