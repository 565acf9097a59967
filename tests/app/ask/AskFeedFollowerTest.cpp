// The feed list's following rules over a real feed and sidebar state: what scrolls to the end, what raises the
// new-result notice, where scroll targets go, and what the end of a user scroll decides.
#include "app/ask/AskFeedFollower.h"
#include "AskTestEntries.h"

#include "app/ask/AskEntry.h"
#include "app/ask/AskFeed.h"
#include "app/ask/SidebarState.h"
#include "support/AsyncTestHelpers.h"

#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vantrop {
namespace {

// Uses a translation card so that a test can make an entry grow with setTranslation(), which the
// entry announces as a change.
std::shared_ptr<AskEntry> entry(const QString& text)
{
    return test::entry(text, AskCard::translation());
}

// The feed and the state are declared before the follower, which holds pointers to them. Members
// are destroyed in reverse order, so the follower goes first and doesn't outlive what it points
// to.
struct Follow {
    AskFeed feed;
    SidebarState state;
    AskFeedFollower follower;
    std::shared_ptr<AskEntry> first = entry(QStringLiteral("first"));
    std::shared_ptr<AskEntry> second = entry(QStringLiteral("second"));

    Follow()
    {
        // Both entries are in the feed before the follower is attached, so the first addition it
        // can see is the one a test makes.
        feed.add(first);
        feed.add(second);
        follower.setFeed(&feed);
        follower.setState(&state);
    }
};

TEST(AskFeedFollower, ScrollsOrRaisesTheNoticeByEvent)
{
    struct Case {
        const char* name;
        bool stick;
        std::function<void(Follow&)> event;
        int scrolls;
        bool newResult;
    };
    // While scrolled away, the notice depends on which entry is last. Removing the second of two
    // entries raises it; removing the first, or adding the one already at the end again, leaves
    // the last entry the same and raises nothing.
    for (const Case& c : std::initializer_list<Case>{
             {"an entry appended while sticking", true, [](Follow& f) { f.feed.add(entry(QStringLiteral("new"))); }, 1,
              false},
             {"an entry appended while scrolled away", false,
              [](Follow& f) { f.feed.add(entry(QStringLiteral("new"))); }, 0, true},
             {"the last entry removed while scrolled away", false, [](Follow& f) { f.feed.remove(*f.second); }, 0,
              true},
             {"an entry before the last removed", false, [](Follow& f) { f.feed.remove(*f.first); }, 0, false},
             {"the same entry added again", false, [](Follow& f) { f.feed.add(f.second); }, 0, false},
             {"an entry changed while sticking", true,
              [](Follow& f) { f.second->translationCard()->setTranslation(QStringLiteral("grown")); }, 1, false},
             {"an entry changed while scrolled away", false,
              [](Follow& f) { f.second->translationCard()->setTranslation(QStringLiteral("grown")); }, 0, false},
             {"a scroll request while scrolled away", false, [](Follow& f) { f.state.feedScroll()->requestScroll(); },
              1, false},
             {"the feed cleared while sticking", true, [](Follow& f) { f.feed.clear(&f.state); }, 1, false},
         }) {
        SCOPED_TRACE(c.name);
        Follow f;
        f.state.feedScroll()->setStick(c.stick);
        // Lets work queued by the set-up finish before the spy exists, so only the event under
        // test is counted.
        test::drainEvents();
        QSignalSpy scrolls(&f.follower, &AskFeedFollower::scrollToBottom);
        c.event(f);
        EXPECT_EQ(scrolls.count(), 0) << "scrolls wait for the rows to be laid out";
        test::drainEvents();
        // Reduced to whether a scroll happened at all, since one event may ask for more than one.
        EXPECT_EQ(scrolls.count() > 0 ? 1 : 0, c.scrolls);
        EXPECT_EQ(f.state.feedScroll()->newResult(), c.newResult);
        EXPECT_EQ(f.state.feedScroll()->stick(), c.stick) << "only the user's scroll changes sticking";
    }
}

TEST(AskFeedFollower, EndOfAUserScrollDecidesSticking)
{
    struct Case {
        const char* name;
        qreal distance;
        bool stick;
        bool newResult;
    };
    // The limit lies at 40 points and is exclusive: 39 still counts as the end, 40 does not.
    for (const Case& c : std::initializer_list<Case>{
             {"at the end", 0, true, false},
             {"39 points above the end", 39, true, false},
             {"40 points above the end", 40, false, true},
             {"far up", 900, false, true},
         }) {
        SCOPED_TRACE(c.name);
        Follow f;
        // The notice is raised first so that both outcomes are visible: reaching the end clears
        // it, stopping further up leaves it.
        f.state.feedScroll()->setNewResult(true);
        f.follower.report(c.distance);
        EXPECT_EQ(f.state.feedScroll()->stick(), c.stick);
        EXPECT_EQ(f.state.feedScroll()->newResult(), c.newResult);
    }
}

TEST(AskFeedFollower, NoticeScrollsToTheEndAndFollowsAgain)
{
    Follow f;
    f.state.feedScroll()->setStick(false);
    f.feed.add(entry(QStringLiteral("new")));
    test::drainEvents();
    ASSERT_TRUE(f.state.feedScroll()->newResult());
    QSignalSpy scrolls(&f.follower, &AskFeedFollower::scrollToBottom);
    const int before = f.state.feedScroll()->scrollRequest();
    f.follower.showNewResult();
    test::drainEvents();
    EXPECT_TRUE(f.state.feedScroll()->stick());
    EXPECT_FALSE(f.state.feedScroll()->newResult());
    EXPECT_EQ(f.state.feedScroll()->scrollRequest(), before + 1);
    // Following again and asking for a scroll both happen in one call, yet they must lead to a
    // single scroll.
    EXPECT_EQ(scrolls.count(), 1);
}

TEST(AskFeedFollower, ScrollTargetIsUsedOnceAndReset)
{
    Follow f;
    // The fixture and the spy are shared by all cases on purpose: the second case sets the same id
    // again, which works only if the first use reset the target.
    QSignalSpy targets(&f.follower, &AskFeedFollower::scrollToTarget);
    struct Case {
        const char* name;
        QString target;
        QString shown;
        bool atBottom;
    };
    const QString id = f.first->idText();
    for (const Case& c : std::initializer_list<Case>{
             {"an entry id: aligned at the bottom", id, id, true},
             {"the same id again scrolls again", id, id, true},
             {"an id of no entry of the feed: centred", QUuid::createUuid().toString(QUuid::WithoutBraces), QString(),
              false},
             {"another anchor: centred", QStringLiteral("change.3"), QStringLiteral("change.3"), false},
         }) {
        SCOPED_TRACE(c.name);
        targets.clear();
        f.state.feedScroll()->setScrollTarget(c.target);
        test::drainEvents();
        // Guards the indexing below, which needs a recorded signal.
        ASSERT_EQ(targets.count(), 1);
        EXPECT_EQ(targets[0][0].toString(), c.shown.isEmpty() ? c.target : c.shown);
        EXPECT_EQ(targets[0][1].toBool(), c.atBottom);
        EXPECT_FALSE(f.state.feedScroll()->scrollTarget());
    }
}

TEST(AskFeedFollower, FindsTheRowOfAnEntryOrOfAnAnchorInsideIt)
{
    Follow f;
    const QString second = f.second->idText();
    struct Case {
        const char* name;
        QString target;
        // The position in the feed, counted from 0, or -1 when no entry matches.
        int row;
    };
    // An anchor matches when it contains an entry's id, whatever its case and whatever follows.
    // "ask.change.0.1" holds no id of the feed, and an empty target must not match every row.
    for (const Case& c : std::initializer_list<Case>{
             {"an entry id", second, 1},
             {"an anchor naming the entry in capitals", QStringLiteral("ask.change.") + second.toUpper() + ".2", 1},
             {"an anchor of no entry of the feed", QStringLiteral("ask.change.0.1"), -1},
             {"nothing", QString(), -1},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f.follower.rowOf(c.target), c.row);
    }
}

} // namespace
} // namespace vantrop
