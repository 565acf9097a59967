// The sidebar's shared state: its initial values, the hot-key hints as Linux users read them, and what a change of
// the input forgets (the paste record, the used-up follow-on text), including inserts that X11 makes without a paste.
#include "app/ask/SidebarState.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

// Readable test failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace vantrop {
namespace {

TEST(SidebarState, ANewState)
{
    SidebarState state;
    EXPECT_EQ(state.tab(), MainTab::ask);
    EXPECT_EQ(state.tabName(), QStringLiteral("ask"));
    EXPECT_TRUE(state.feedScroll()->stick());
    EXPECT_EQ(state.inputHeight(), 46);
    EXPECT_EQ(state.explainPage()->panel(), SidebarPanelState::empty());
    EXPECT_EQ(state.hints().clipboard, QStringLiteral("⇧⌘1"));
    EXPECT_EQ(state.hints().quick, QStringLiteral("⇧⌘0"));
    EXPECT_FALSE(state.pendingAsk() || state.followsFull() || state.feedScroll()->scrollTarget() || state.returnTo());
    EXPECT_EQ(state.feedScroll()->scrollRequest(), 0);
    EXPECT_EQ(state.focusRequest(), 0);
}

TEST(SidebarState, HintsShowLinuxLabelsNeverTheStoredSymbols)
{
    SidebarState state;
    EXPECT_EQ(state.clipboardHint(), QStringLiteral("Ctrl+Shift+1"));
    EXPECT_EQ(state.quickHint(), QStringLiteral("Ctrl+Shift+0"));
    QSignalSpy hints(&state, &SidebarState::hintsChanged);
    state.setHints({QStringLiteral("⌥⌘K"), std::nullopt});
    EXPECT_EQ(hints.count(), 1);
    EXPECT_FALSE(state.clipboardHint().contains(QStringLiteral("⌘")));
    EXPECT_TRUE(state.quickHint().isEmpty());
    state.setHints({QStringLiteral("not a key"), QStringLiteral("")});
    EXPECT_TRUE(state.clipboardHint().isEmpty());
}

TEST(SidebarState, ReconcileInput)
{
    struct Case {
        const char* name;
        QString pasted; // what one paste into the empty input left there
        QString edited; // the input afterwards
        bool keepsPaste;
        AskOrigin origin; // of the input as it then stands
    };
    for (const Case& c : std::initializer_list<Case>{
             {"the pasted text unchanged", QStringLiteral("Bonjour"), QStringLiteral("Bonjour"), true,
              AskOrigin::pasted},
             {"one character changed", QStringLiteral("Bonjour"), QStringLiteral("Bonjoux"), false, AskOrigin::typed},
             {"a character added", QStringLiteral("Bonjour"), QStringLiteral("Bonjour!"), false, AskOrigin::typed},
         }) {
        SCOPED_TRACE(c.name);
        SidebarState state;
        state.notePaste(QString(), c.pasted);
        state.setInput(c.pasted);
        EXPECT_EQ(state.inputOrigin(), AskOrigin::pasted);
        state.setInput(c.edited);
        EXPECT_EQ(state.inputSource().pasted.has_value(), c.keepsPaste);
        EXPECT_EQ(state.inputOrigin(), c.origin);
    }

    // The same for the follow-on text of a used-up entry.
    SidebarState state;
    state.setFollowsFull(QStringLiteral("Tell me more"));
    state.setInput(QStringLiteral("Tell me more"));
    EXPECT_TRUE(state.followsFull());
    QSignalSpy follows(&state, &SidebarState::followsFullChanged);
    state.setInput(QStringLiteral("Tell me more!"));
    EXPECT_FALSE(state.followsFull());
    EXPECT_EQ(follows.count(), 1);
}

TEST(SidebarState, InsertsIntoANonEmptyInputAreNoPaste)
{
    // A middle-click or a drop into an input that already holds text: the whole input is no single paste.
    SidebarState state;
    state.setInput(QStringLiteral("hello "));
    state.notePaste(QStringLiteral("hello "), QStringLiteral("hello world"));
    state.setInput(QStringLiteral("hello world"));
    EXPECT_EQ(state.inputOrigin(), AskOrigin::typed);
    // Into a blank input it is one, and surrounding white space does not count.
    state.setInput(QStringLiteral("  "));
    state.notePaste(QStringLiteral("  "), QStringLiteral("  dropped text\n"));
    state.setInput(QStringLiteral("  dropped text\n"));
    EXPECT_EQ(state.inputOrigin(), AskOrigin::pasted);
}

TEST(SidebarState, ScrollTargetAndCounters)
{
    SidebarState state;
    state.feedScroll()->setScrollTargetText(QStringLiteral("ask.change.X.1"));
    EXPECT_EQ(state.feedScroll()->scrollTarget(), QStringLiteral("ask.change.X.1"));
    state.feedScroll()->setScrollTargetText(QString());
    EXPECT_FALSE(state.feedScroll()->scrollTarget());
    state.feedScroll()->requestScroll();
    state.feedScroll()->requestScroll();
    state.requestFocus();
    EXPECT_EQ(state.feedScroll()->scrollRequest(), 2);
    EXPECT_EQ(state.focusRequest(), 1);
    state.setReturnTo(true);
    EXPECT_EQ(state.returnToName(), QStringLiteral("grammar"));
    state.setReturnTo(false);
    EXPECT_EQ(state.returnToName(), QStringLiteral("translate"));
    state.setTabName(QStringLiteral("nonsense"));
    EXPECT_EQ(state.tab(), MainTab::ask);
    state.setTabName(QStringLiteral("explain"));
    EXPECT_EQ(state.tab(), MainTab::explain);
}

} // namespace
} // namespace vantrop
