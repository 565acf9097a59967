// The ask feed: adding within its 50-entry bound, removing, clearing with an undo that expires on a hand-run
// schedule, windows closing, and the change counter that follows the entries a loop turn later.
#include "app/ask/AskFeed.h"

#include "app/ask/SidebarState.h"
#include "support/LogCapture.h"
#include "support/ManualSchedule.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace vantrop {
namespace {

using Entry = std::shared_ptr<AskEntry>;
using test::ManualSchedule;

// Sets only the text, so the other fields of the entry keep their defaults. Each call makes a
// distinct entry, even for a text used before.
Entry entry(const QString& text = QStringLiteral("question"))
{
    return AskEntry::create({.text = text});
}

// The entries' texts in feed order.
QStringList texts(const AskFeed& feed)
{
    QStringList list;
    for (const Entry& e : feed.entries())
        list.append(e->text());
    return list;
}

// A changed entry moves tick through queued work, so a test has to run the loop before reading it.
// The second pass also delivers what was posted while the first one ran.
void runLoop()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The feed gets its timers from a hand-run schedule, so no undo expires until a test runs the
// scheduled work itself. The members are public because the lambdas of the case tables reach them
// through an AskFeedTest reference, which protected access would refuse from inside a test body.
class AskFeedTest : public ::testing::Test {
public:
    // Declared before the feed, whose initialiser calls it. Members are destroyed in reverse
    // order, so the schedule also outlives the feed.
    ManualSchedule timers;
    AskFeed feed{timers.schedule()};
    SidebarState sidebar;
    // A second identity for the tests in which one window clears the feed and another one closes.
    SidebarState otherSidebar;

    // Feeds entries "1" to "n" and returns them.
    std::vector<Entry> fill(int n)
    {
        // Holds a share of every entry, so a test can still change an entry after the feed has
        // dropped it.
        std::vector<Entry> made;
        for (int i = 1; i <= n; ++i) {
            made.push_back(entry(QString::number(i)));
            feed.add(made.back());
        }
        return made;
    }
};

TEST_F(AskFeedTest, AddingKeepsTheFiftyNewestInOrder)
{
    // The bound is reached here but not passed. The next add makes 51, so "1" goes, "2"
    // (made.at(1)) becomes the first and "51" sits at index 49.
    const std::vector<Entry> made = fill(50);
    EXPECT_EQ(feed.entries().size(), 50);

    const Entry newest = entry(QStringLiteral("51"));
    feed.add(newest);
    EXPECT_EQ(feed.entries().size(), 50);
    EXPECT_EQ(texts(feed).first(), QStringLiteral("2"));
    EXPECT_EQ(texts(feed).last(), QStringLiteral("51"));
    // The log keeps ids rather than texts. It has to drop the oldest one in step with the entries,
    // or its first id would still be that of "1".
    EXPECT_EQ(feed.log().entries.size(), 50);
    EXPECT_EQ(feed.log().entries.first(), made.at(1)->id());
    EXPECT_EQ(feed.entryList()->count(), 50);
    EXPECT_EQ(feed.entryList()->at(49), newest.get());

    // The dropped entry's watcher went with it: its changes no longer move tick.
    const int tick = feed.tick();
    made.front()->open()->setSourceOpen(true);
    runLoop();
    EXPECT_EQ(feed.tick(), tick);
    EXPECT_FALSE(feed.contains(*made.front()));
}

TEST_F(AskFeedTest, AddingAnEntryAlreadyInTheFeedChangesNothing)
{
    const Entry first = entry(QStringLiteral("first"));
    feed.add(first);
    // Attached after the first add, so it counts only what the repeated add announces.
    QSignalSpy entries(&feed, &AskFeed::entriesChanged);
    feed.add(first);
    EXPECT_EQ(texts(feed), QStringList{QStringLiteral("first")});
    EXPECT_EQ(feed.log().entries.size(), 1);
    EXPECT_EQ(entries.count(), 0);
    // One watcher still: one change, one increment.
    const int tick = feed.tick();
    // If the second add had attached another watcher, this one change would raise tick by two.
    first->open()->setSourceOpen(true);
    runLoop();
    EXPECT_EQ(feed.tick(), tick + 1);
}

// Every case clears three entries and then tries the undo. Only the undo with nothing in between
// brings them back; an expiry, an add, dropUndo or a reset has already ended it, and undoClear
// must then leave the feed as it is.
TEST_F(AskFeedTest, ClearAndUndo)
{
    struct Case {
        const char* name;
        std::function<void(AskFeedTest&)> between; // what happens after the clear
        bool restored;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"undo at once", [](AskFeedTest&) {}, true},
             {"undo after the expiry", [](AskFeedTest& t) { t.timers.runAll(); }, false},
             {"undo after an add", [](AskFeedTest& t) { t.feed.add(entry(QStringLiteral("later"))); }, false},
             {"undo after dropUndo", [](AskFeedTest& t) { t.feed.dropUndo(); }, false},
             {"undo after a reset", [](AskFeedTest& t) { t.feed.reset(); }, false},
         }) {
        SCOPED_TRACE(c.name);
        // The cases share one feed and one schedule. Resetting the feed and forgetting earlier
        // scheduled work lets the size check below count this clear's expiry alone.
        feed.reset();
        timers.items->clear();
        fill(3);
        // Read before the clear, so the expected tick + 1 after a successful undo covers the clear
        // and the undo together.
        const int tick = feed.tick();
        feed.clear(&sidebar);
        EXPECT_TRUE(feed.entries().isEmpty());
        // The log is emptied together with the entries, and the undo has to fill both again.
        EXPECT_TRUE(feed.log().entries.isEmpty());
        ASSERT_TRUE(feed.hasUndo());
        EXPECT_EQ(feed.undoOwner(), &sidebar);
        ASSERT_EQ(timers.items->size(), 1u);
        EXPECT_EQ(timers.items->front().delay, std::chrono::milliseconds(5000));

        c.between(*this);
        feed.undoClear();
        if (c.restored) {
            EXPECT_EQ(texts(feed), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
            EXPECT_EQ(feed.log().entries.size(), 3);
            EXPECT_EQ(feed.tick(), tick + 1);
            EXPECT_FALSE(feed.hasUndo());
            // The expiry of the undone clear does nothing any more.
            feed.clear(&sidebar);
            // The schedule now holds two expiries, one for each clear, and both clears are undone.
            // Running them must leave the three restored entries alone.
            feed.undoClear();
            timers.runAll();
            EXPECT_EQ(feed.entries().size(), 3);
        } else {
            // Looks for "1" rather than for an empty feed, because the case with an add
            // legitimately leaves "later" in it.
            EXPECT_FALSE(texts(feed).contains(QStringLiteral("1")));
            EXPECT_FALSE(feed.hasUndo());
        }
    }
}

// Each clear's undo lasts its own five seconds: the expiry of an earlier clear, undone or replaced, leaves a later
// clear's undo in place.
TEST_F(AskFeedTest, AnEarlierClearsExpiryLeavesALaterClearsUndo)
{
    // In the first case the second clear stashes the same two entries again. In the second case
    // the add has ended the first undo, so the second clear stashes only "later".
    struct Case {
        const char* name;
        std::function<void(AskFeedTest&)> between; // after the first clear, before the second
    };
    for (const Case& c : std::initializer_list<Case>{
             {"the first clear undone", [](AskFeedTest& t) { t.feed.undoClear(); }},
             {"an entry added", [](AskFeedTest& t) { t.feed.add(entry(QStringLiteral("later"))); }},
         }) {
        SCOPED_TRACE(c.name);
        feed.reset();
        timers.items->clear();
        fill(2);
        feed.clear(&sidebar);
        c.between(*this);
        feed.clear(&sidebar);
        // Undoing or replacing a clear does not withdraw its scheduled work, so both expiries are
        // still there, in the order of the clears.
        ASSERT_EQ(timers.items->size(), 2u);
        timers.items->front().work(); // the first clear's five seconds are over
        EXPECT_TRUE(feed.hasUndo());
        // The second clear's own expiry does end its undo, which shows that the undo was left
        // alone above and not made permanent.
        timers.items->back().work();
        EXPECT_FALSE(feed.hasUndo());
    }
}

// With nothing to stash, a clear must neither schedule an expiry nor announce an undo, since an
// undo would have nothing to bring back.
TEST_F(AskFeedTest, ClearingAnEmptyFeedOffersNoUndo)
{
    QSignalSpy undo(&feed, &AskFeed::undoChanged);
    feed.clear(&sidebar);
    EXPECT_FALSE(feed.hasUndo());
    EXPECT_TRUE(timers.items->empty());
    EXPECT_EQ(undo.count(), 0);
}

// A clear moves the entries to the stash with their watchers still attached, so an answer that
// arrives meanwhile counts as a change and is there after the undo.
TEST_F(AskFeedTest, AStashedEntryStillRunningKeepsRaisingTickAndComesBackUpdated)
{
    const std::vector<Entry> made = fill(2);
    feed.clear(&sidebar);
    // Read after the clear, so that only the late translation can account for the next increment.
    const int tick = feed.tick();
    made.back()->translationCard()->setTranslation(QStringLiteral("answered while cleared"));
    runLoop();
    EXPECT_EQ(feed.tick(), tick + 1);
    feed.undoClear();
    EXPECT_EQ(feed.entries().last()->translationCard()->translationText(), QStringLiteral("answered while cleared"));
    // Back in the feed, its watcher is the same one: one increment per change, not two.
    const int restored = feed.tick();
    made.back()->translationCard()->setToEnglish(true);
    runLoop();
    EXPECT_EQ(feed.tick(), restored + 1);
}

TEST_F(AskFeedTest, ARemovedEntryIsGoneFromAPendingUndoToo)
{
    // Of "1", "2" and "3", the first is removed from the feed and the second from the stash, so
    // the undo restores "3" alone, both as an entry and as a logged id.
    const std::vector<Entry> made = fill(3);
    feed.remove(*made.at(0));
    EXPECT_EQ(texts(feed), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(feed.log().entries.size(), 2);

    feed.clear(&sidebar);
    feed.remove(*made.at(1));    // only in the stash now
    EXPECT_TRUE(feed.hasUndo()); // the undo stays possible
    feed.undoClear();
    EXPECT_EQ(texts(feed), QStringList{QStringLiteral("3")});
    EXPECT_EQ(feed.log().entries, QList<QUuid>{made.at(2)->id()});

    // Removing an entry that is nowhere is ignored, and remove never moves tick.
    const int tick = feed.tick();
    // This entry already left the feed in the first removal, so neither the feed nor the stash
    // holds it any more.
    feed.remove(*made.at(0));
    EXPECT_EQ(texts(feed), QStringList{QStringLiteral("3")});
    EXPECT_EQ(feed.tick(), tick);
    // The removed entry's changes no longer reach the feed.
    made.at(1)->open()->setSourceOpen(true);
    runLoop();
    EXPECT_EQ(feed.tick(), tick);
}

// Without a pending clear, the feed is emptied only when the closing window was a sidebar, no
// other window is in sidebar mode and it is not handing over. Separately, a pending undo ends when
// the window that made the clear closes, whatever its mode.
TEST_F(AskFeedTest, WindowClosed)
{
    enum class Clear { none, bySidebar, byOther };
    struct Case {
        const char* name;
        Clear clear; // a clear of the two entries pending before the close, and by whom
        bool wasSidebar;
        bool otherSidebar;
        bool handingOver;
        bool undoAfter;   // the undo is still possible after the close
        // Zero has two causes: the close emptied the feed, or the clear had emptied it and the
        // undo was no longer possible.
        int entriesAfter; // after the close and an undo attempt
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a bubble never empties the feed", Clear::none, false, false, false, false, 2},
             {"the last sidebar empties it", Clear::none, true, false, false, false, 0},
             {"a sidebar while another is in sidebar mode", Clear::none, true, true, false, false, 2},
             {"a sidebar handing over", Clear::none, true, false, true, false, 2},
             {"the clearing bubble ends its undo", Clear::bySidebar, false, false, false, false, 0},
             {"another window's close keeps the undo", Clear::byOther, false, false, false, true, 2},
             {"the clearing sidebar ends its undo while another sidebar keeps the feed", Clear::bySidebar, true, true,
              false, false, 0},
         }) {
        SCOPED_TRACE(c.name);
        feed.reset();
        fill(2);
        if (c.clear != Clear::none)
            feed.clear(c.clear == Clear::bySidebar ? &sidebar : &otherSidebar);
        // The closing window is the same one in every case, so bySidebar means that it made the
        // clear itself and byOther that another window did.
        feed.windowClosed({&sidebar, c.wasSidebar, c.otherSidebar, c.handingOver});
        EXPECT_EQ(feed.hasUndo(), c.undoAfter);
        // Tried in every case. After the last sidebar has closed it must restore nothing, because
        // that way of emptying the feed offers no undo.
        feed.undoClear();
        EXPECT_EQ(feed.entries().size(), c.entriesAfter);
    }
}

TEST_F(AskFeedTest, ClosingTheLastSidebarLogsTheNumberDroppedOnlyWhenThereWereAny)
{
    test::LogCapture log;
    fill(3);
    feed.windowClosed({&sidebar, true, false, false});
    EXPECT_TRUE(feed.entries().isEmpty());
    EXPECT_EQ(log.lines(QStringLiteral("ask.cleared")), QStringList{QStringLiteral("INFO ask.cleared closed 3")});
    // The same close again, now on an empty feed: the count of log lines has to stay at one.
    feed.windowClosed({&sidebar, true, false, false});
    EXPECT_EQ(log.lines(QStringLiteral("ask.cleared")).size(), 1);
}

TEST_F(AskFeedTest, TickCountsEveryEntryChangeOneLoopTurnLater)
{
    // One entry serves all cases, so their order matters: "the same value again" expects no
    // increment only because the case before it has already set the done phase.
    const Entry e = entry();
    feed.add(e);
    struct Case {
        const char* name;
        std::function<void(AskEntry&)> change;
        // Increments are counted per change and not per loop turn: two fields set in the same turn
        // give 2. A setter that announces nothing, or a model that is not forwarded, gives 0.
        int increments;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a published field", [](AskEntry& x) { x.request()->setPhase(AskPhase::done()); }, 1},
             {"the same value again", [](AskEntry& x) { x.request()->setPhase(AskPhase::done()); }, 0},
             {"two fields, not coalesced",
              [](AskEntry& x) {
                  x.answerCard()->setWaysOpen(true);
                  x.answerCard()->setMoreFailed(true);
              },
              2},
             {"the express model", [](AskEntry& x) { x.express()->setBestSaved(true); }, 1},
             {"the grammar model", [](AskEntry& x) { x.grammarCard()->grammar()->setShowMarks(false); }, 1},
             {"the follow-up model", [](AskEntry& x) { x.followup()->setInput(QStringLiteral("why?")); }, 1},
             {"a change question is not forwarded", [](AskEntry& x) { x.grammarCard()->changeAsks()->reset(); }, 0},
             {"a plain field", [](AskEntry& x) { x.translationCard()->setTermType(QStringLiteral("word")); }, 0},
         }) {
        SCOPED_TRACE(c.name);
        const int before = feed.tick();
        c.change(*e);
        EXPECT_EQ(feed.tick(), before); // not yet: a loop turn later
        runLoop();
        // Compares with the value read before the change, because tick keeps growing from case to
        // case.
        EXPECT_EQ(feed.tick() - before, c.increments);
    }
}

TEST_F(AskFeedTest, AGoneFeedIgnoresLateChangesAndExpiries)
{
    // Held outside the block, so this entry outlives the feed that watched it.
    const Entry e = entry();
    {
        ManualSchedule schedule;
        auto gone = std::make_unique<AskFeed>(schedule.schedule());
        gone->add(e);
        // The test keeps no share of this entry, unlike the first one.
        gone->add(entry());
        gone->clear(&sidebar);
        // The order is what matters: the change is queued while the feed still lives, the feed is
        // then destroyed, and only afterwards do the queued increment and the expiry get their
        // turn.
        e->open()->setSourceOpen(true);
        gone.reset();
        runLoop();         // the queued increment finds no feed
        schedule.runAll(); // nor does the expiry
    }
    // The entry itself stays usable and has kept its change.
    EXPECT_TRUE(e->open()->sourceOpen());
}

// Follows the row signals through three adds, one removal, a clear and an undo. Views rely on them
// to keep their existing delegates, which a model reset would make them build anew.
TEST_F(AskFeedTest, TheListModelAnnouncesAppendsAndRemovals)
{
    AskEntryList* list = feed.entryList();
    QSignalSpy inserted(list, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(list, &QAbstractItemModel::rowsRemoved);
    QSignalSpy resets(list, &QAbstractItemModel::modelReset);
    const std::vector<Entry> made = fill(3);
    EXPECT_EQ(inserted.count(), 3);
    feed.remove(*made.at(1));
    ASSERT_EQ(removed.count(), 1);
    // The arguments of rowsRemoved are parent, first and last, so index 1 is the first removed
    // row. That row is also 1, because the middle one of three entries went.
    EXPECT_EQ(removed.at(0).at(1).toInt(), 1);
    // The third entry has moved up into the gap, so row 1 now leads to it.
    EXPECT_EQ(list->data(list->index(1), AskEntryList::EntryRole).value<AskEntry*>(), made.at(2).get());
    EXPECT_EQ(list->roleNames().value(AskEntryList::EntryRole), QByteArrayLiteral("entry"));
    feed.clear(&sidebar);
    EXPECT_EQ(list->count(), 0);
    // The second removal signal covers both remaining rows; one signal for each row would have
    // made three.
    EXPECT_EQ(removed.count(), 2); // the clear removes rows
    feed.undoClear();
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(inserted.count(), 4); // the undo puts both rows back at once
    EXPECT_EQ(resets.count(), 0);
}

TEST_F(AskFeedTest, TheFiftyFirstEntryMovesRowsInsteadOfRebuildingTheList)
{
    const std::vector<Entry> made = fill(50);
    AskEntryList* list = feed.entryList();
    // The spies start after the first 50 adds, so they record only what the 51st causes.
    QSignalSpy inserted(list, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(list, &QAbstractItemModel::rowsRemoved);
    QSignalSpy resets(list, &QAbstractItemModel::modelReset);
    const Entry newest = entry();
    feed.add(newest);
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 0); // the oldest row goes
    ASSERT_EQ(inserted.count(), 1);
    // Row 49, and not 50, shows that the oldest row is taken out before the new one goes in. The
    // list therefore never grows past its bound, not even between the two signals.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 49); // the newest comes in last
    ASSERT_EQ(list->count(), 50);
    EXPECT_EQ(list->at(0), made.at(1).get());
    EXPECT_EQ(list->at(49), newest.get());
}

// QML may take ownership of a parentless object returned by an invokable method and delete it when
// its JavaScript wrapper is collected. The feed shares its entries, so such a deletion would leave
// its pointers dangling.
TEST_F(AskFeedTest, AViewThatFetchesAnEntryNeverDeletesIt)
{
    const Entry e = entry();
    feed.add(e);
    // Becomes null as soon as the object is destroyed. The shared pointer would not notice a
    // deletion behind its back.
    const QPointer<AskEntry> watched(e.get());
    {
        QQmlEngine engine;
        engine.globalObject().setProperty(QStringLiteral("list"), engine.newQObject(feed.entryList()));
        EXPECT_EQ(engine.evaluate(QStringLiteral("list.at(0).text")).toString(), QStringLiteral("question"));
        engine.collectGarbage();
        // Deferred deletions are normally carried out by a running event loop, which this test
        // lacks, so they are delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Tearing down the engine releases the remaining wrappers and may post further deletions,
    // hence a second delivery.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched);
}

} // namespace
} // namespace vantrop
