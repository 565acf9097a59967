/*
 * Tests the box that asks what to do about unsynced saves before a sign-out. SignOutModel::make()
 * turns a step into a box; syncFirst() then awaits a sync by the host, whose next step either
 * updates the box or signs out. The fake host plays back scripted steps and can hold a sync at a
 * gate, and the fixture collects how each box ended. Steps and gate have to be in place before the
 * sync reads them.
 */
#include "app/signin/SignOutModel.h"

#include "core/foundation/Async.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace vantrop {
namespace {

using Step = SignOut::Step;

// Answers each sync with the next scripted step, held until released when asked to.
class FakeSignOutHost : public SignOutHost {
public:
    // When this runs out the host answers with a sign-out, so a test of a successful sync scripts
    // nothing.
    std::deque<Step> steps;
    QList<bool> syncs; // the argument of each sync
    int signOuts = 0;
    std::function<void()> onSignOut;
    // Left empty, a sync runs straight through; filled, it waits until setValue() is called.
    std::optional<OneShot<>> gate;

    QCoro::Task<Step> syncBeforeSignOut(bool afterSyncRequest) override
    {
        // Recorded ahead of the gate, so a sync that is still held counts already.
        syncs.append(afterSyncRequest);
        if (gate)
            co_await *gate;
        Step step = steps.empty() ? Step::signOut() : steps.front();
        if (!steps.empty())
            steps.pop_front();
        co_return step;
    }

    void signOut() override
    {
        ++signOuts;
        if (onSignOut)
            onSignOut();
    }
};

class SignOutModelTest : public ::testing::Test {
protected:
    // The step must leave something to sync, since make() returns null for a plain sign-out. A new
    // box destroys the one before it, while the host and its counts stay.
    SignOutModel& box(const Step& step)
    {
        model = SignOutModel::make(step, host);
        model->setOnDone([this](bool signedOut) { ends.append(signedOut); });
        return *model;
    }

    void settle()
    {
        // Gives up after 20 turns, so a held sync cannot hang a test.
        for (int i = 0; i < 20 && model && model->syncing(); ++i)
            test::drainEvents();
    }

    FakeSignOutHost host;
    std::unique_ptr<SignOutModel> model;
    // One entry for each end reported by a box: true for signed out, false for stayed.
    QList<bool> ends;
};

TEST_F(SignOutModelTest, NothingLeftMakesNoBox)
{
    EXPECT_EQ(SignOutModel::make(Step::signOut(), host), nullptr);
}

TEST_F(SignOutModelTest, TextsFollowTheStep)
{
    struct Case {
        const char* name;
        Step step;
        SignOutModel::Note note;
        SignOutModel::Primary primary;
        QString noteText;
    };
    const L::Args three{{u"count"_qs, u"3"_qs}};
    // With both flags set, offline decides the note and makes staying the main button. The text
    // for a failed sync names no count.
    for (const Case& c :
         std::initializer_list<Case>{{"no note",
                                      SignOut::step(3, false, false),
                                      SignOutModel::Note::None,
                                      SignOutModel::Primary::SyncFirst,
                                      {}},
                                     {"offline wins", SignOut::step(3, true, true), SignOutModel::Note::Offline,
                                      SignOutModel::Primary::Stay, L::text(u"signout.unsynced.offline"_qs, three)},
                                     {"failed", SignOut::step(3, false, true), SignOutModel::Note::Failed,
                                      SignOutModel::Primary::SyncFirst, L::text(u"signout.unsynced.failed"_qs)}}) {
        SCOPED_TRACE(c.name);
        SignOutModel& m = box(c.step);
        EXPECT_EQ(m.count(), 3);
        EXPECT_EQ(m.note(), c.note);
        EXPECT_EQ(m.primary(), c.primary);
        EXPECT_EQ(m.noteText(), c.noteText);
        EXPECT_EQ(m.titleText(), L::text(u"signout.unsynced.title"_qs, three));
        EXPECT_EQ(m.keepText(), L::text(u"signout.unsynced.keep"_qs, three));
    }
    // One save reads in the singular.
    EXPECT_NE(box(SignOut::step(1, false, false)).titleText(), L::text(u"signout.unsynced.title"_qs, three));
}

TEST_F(SignOutModelTest, SyncFirstWithSavesLeftKeepsTheBoxOpen)
{
    SignOutModel& m = box(SignOut::step(3, false, false));
    // The sync leaves two of the three saves and reports a failure.
    host.steps.push_back(SignOut::step(2, false, true));
    int changes = 0;
    QObject::connect(&m, &SignOutModel::textsChanged, [&] { ++changes; });
    m.syncFirst();
    settle();
    EXPECT_FALSE(m.syncing());
    EXPECT_EQ(host.syncs, QList<bool>{true});
    EXPECT_EQ(m.count(), 2);
    EXPECT_EQ(m.note(), SignOutModel::Note::Failed);
    // The count and the note change together under one signal.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(host.signOuts, 0);
    EXPECT_TRUE(ends.isEmpty());
    EXPECT_FALSE(m.finished());
}

TEST_F(SignOutModelTest, ASuccessfulSyncSignsOutAndEndsOnce)
{
    SignOutModel& m = box(SignOut::step(3, false, false));
    // Signing out closes the window showing the box, which ends it before the box's own end.
    host.onSignOut = [&] { m.markFinished(); };
    m.syncFirst();
    settle();
    EXPECT_EQ(host.signOuts, 1);
    // The box was marked finished during signOut(), so it must not report an end of its own.
    EXPECT_TRUE(ends.isEmpty());
    EXPECT_TRUE(m.finished());

    SignOutModel& other = box(SignOut::step(3, false, false));
    // The old hook refers to the first box, which box() has just destroyed, so it has to go before
    // the next sign-out.
    host.onSignOut = nullptr;
    other.syncFirst();
    settle();
    EXPECT_EQ(host.signOuts, 2);
    EXPECT_EQ(ends, QList<bool>{true});
    // A box that has ended ignores its buttons, so the list keeps its single entry.
    other.stay();
    other.signOutAnyway();
    EXPECT_EQ(ends, QList<bool>{true});
}

TEST_F(SignOutModelTest, WhileSyncingEveryButtonWaits)
{
    // Holds the sync open, so that the buttons can be pressed in the middle of it.
    host.gate.emplace();
    SignOutModel& m = box(SignOut::step(3, false, false));
    host.steps.push_back(SignOut::step(3, false, true));
    m.syncFirst();
    EXPECT_TRUE(m.syncing());
    m.syncFirst();
    m.signOutAnyway();
    m.stay();
    test::drainEvents();
    EXPECT_EQ(host.syncs.size(), 1);
    EXPECT_EQ(host.signOuts, 0);
    EXPECT_TRUE(ends.isEmpty());
    host.gate->setValue();
    settle();
    // With the sync over and saves still left, the buttons work again.
    m.stay();
    EXPECT_EQ(ends, QList<bool>{false});
}

// No step is scripted, so the late answer is a sign-out; as the box is finished already, the host
// must not be told to sign out.
TEST_F(SignOutModelTest, AResultAfterTheWindowClosedIsDropped)
{
    host.gate.emplace();
    SignOutModel& m = box(SignOut::step(3, false, false));
    m.syncFirst();
    test::drainEvents();
    m.markFinished();
    host.gate->setValue();
    settle();
    EXPECT_FALSE(m.syncing());
    EXPECT_EQ(host.signOuts, 0);
    EXPECT_TRUE(ends.isEmpty());
    EXPECT_EQ(m.count(), 3);
}

TEST_F(SignOutModelTest, SignOutAnywayAndStayEndOnce)
{
    SignOutModel& m = box(SignOut::step(4, true, false));
    m.signOutAnyway();
    m.signOutAnyway();
    EXPECT_EQ(host.signOuts, 1);
    EXPECT_EQ(ends, QList<bool>{true});

    // The list is shared by both boxes. The host's count is not reset, so the 1 expected below is
    // still the first box's sign-out.
    ends.clear();
    SignOutModel& staying = box(SignOut::step(4, true, false));
    staying.stay();
    staying.signOutAnyway();
    staying.syncFirst();
    EXPECT_EQ(host.signOuts, 1);
    // After staying, syncFirst() must not even reach the host.
    EXPECT_TRUE(host.syncs.isEmpty());
    EXPECT_EQ(ends, QList<bool>{false});
}

} // namespace
} // namespace vantrop
