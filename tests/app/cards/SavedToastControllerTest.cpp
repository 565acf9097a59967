// The saved toast's window offscreen: where it goes, how long it stays, and what ends it.
#include "FakeCategoryHost.h"

#include "app/cards/SavedToastController.h"
#include "app/ui/FloatingPanel.h"
#include "support/AsyncTestHelpers.h"
#include "support/ManualSchedule.h"
#include "support/QuickViews.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace vantrop {
namespace {

using test::FakeCategoryHost;
using test::ManualSchedule;

TEST(SavedToastPlacement, BelowAboveAndInsideTheUsableArea)
{
    struct Case {
        const char* name;
        QRectF source;
        QRectF frame;
    };
    // With a margin of 8 a toast may lie between x 8 and 992 and between y 38 and 722.
    const QRectF usable(0, 30, 1000, 700); // bottom 730
    const QSizeF size(200, 60);
    // The first source has its centre at x 450, so the toast starts at 450 - 100 = 350, and at y
    // 100 + 20 + 8 = 128. In the second row it would end at 768 below the source, so it goes
    // above: 680 - 8 - 60 = 612. The tall source leaves room on neither side, which gives 30 + 8 =
    // 38.
    for (const Case& c : std::initializer_list<Case>{
             {"below the source, centred", {400, 100, 100, 20}, {350, 128, 200, 60}},
             {"near the bottom: above the source", {400, 680, 100, 20}, {350, 612, 200, 60}},
             {"a tall source: under the top of the area", {400, 40, 100, 680}, {350, 38, 200, 60}},
             {"at the left edge", {0, 100, 10, 20}, {8, 128, 200, 60}},
             {"at the right edge", {990, 100, 10, 20}, {792, 128, 200, 60}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SavedToastController::place(size, c.source, usable), c.frame);
    }
    // Wider than the area less its margins: the right margin wins.
    EXPECT_EQ(SavedToastController::place({1000, 60}, {400, 100, 100, 20}, usable).x(), -8);
}

class SavedToastControllerTest : public ::testing::Test {
protected:
    // With reduced motion the toast appears and goes without a fade, so a test can check it right
    // after the clock has run. The toast refers to the fixture's host, engine and clock, which
    // outlive it as a local variable of the test.
    std::unique_ptr<SavedToastController> make(bool reduceMotion = true)
    {
        auto toast = std::make_unique<SavedToastController>(
            SavedEntry{QUuid::createUuid(), QStringLiteral("a word"), {}}, QRectF(300, 200, 80, 18), host,
            views.engine(), SavedToastController::Hooks{clock.schedule(), [reduceMotion] { return reduceMotion; }});
        toast->setOnClose([this] { ++closes; });
        return toast;
    }

    test::QuickViews views;
    FakeCategoryHost host;
    ManualSchedule clock;
    int closes = 0;
};

TEST_F(SavedToastControllerTest, TheHoldEndsTheRestingToastUnlessThePointerIsOnIt)
{
    auto toast = make();
    toast->show();
    ASSERT_TRUE(toast->panel()->isVisible());
    EXPECT_DOUBLE_EQ(toast->panel()->opacity(), 1.0);
    ASSERT_EQ(clock.items->size(), 1u);
    EXPECT_EQ(clock.items->front().delay, 5000ms);

    toast->hoverChanged(true); // the pointer rests on it: the hold is cancelled
    clock.runAll();
    EXPECT_TRUE(toast->panel()->isVisible());
    toast->hoverChanged(false); // leaving in line mode: a fresh hold
    // One entry means that the cancelled hold has not stayed behind beside the new one.
    ASSERT_EQ(clock.items->size(), 1u);
    clock.runAll();
    EXPECT_FALSE(toast->panel()->isVisible());
    EXPECT_EQ(closes, 1);
    toast->close();
    EXPECT_EQ(closes, 1); // onClose runs once
}

TEST_F(SavedToastControllerTest, AnExpandedToastStaysUntilTheUserActs)
{
    host.rows = {{QUuid::createUuid(), QStringLiteral("Work"), QStringLiteral("Work"), 1}};
    auto toast = make();
    toast->show();
    waitFor(toast->model().loadPicker());
    clock.runAll(); // the first hold finds the picker open
    EXPECT_TRUE(toast->panel()->isVisible());
    // The hold that ran out did not start another one, so nothing is left that could close the
    // toast.
    EXPECT_FALSE(toast->holding());

    toast->model().backToLine(); // back in line mode with the pointer outside: a new hold
    EXPECT_TRUE(toast->holding());
    clock.runAll();
    EXPECT_EQ(closes, 1);
}

TEST_F(SavedToastControllerTest, APointerDuringTheFadeKeepsTheToast)
{
    // With motion on, the fade runs in real time; the manual clock drives the hold alone.
    auto toast = make(false);
    toast->show();
    clock.runAll();
    EXPECT_TRUE(toast->fading());
    toast->hoverChanged(true);
    EXPECT_FALSE(toast->fading());
    ASSERT_TRUE(test::runUntil([&] { return toast->panel()->opacity() == 1.0; }, 2s));
    // The condition is never true, so this simply waits while events are handled.
    test::runUntil([] { return false; }, 400ms); // longer than the fade-out would have taken
    EXPECT_TRUE(toast->panel()->isVisible());
    EXPECT_EQ(closes, 0);

    toast->hoverChanged(false);
    clock.runAll();
    ASSERT_TRUE(test::runUntil([&] { return closes == 1; }, 2s));
    EXPECT_FALSE(toast->panel()->isVisible());
}

TEST_F(SavedToastControllerTest, AnUnchangedPickerFadesTheToastAtOnce)
{
    auto toast = make();
    toast->show();
    waitFor(toast->model().loadPicker());
    // Closes the toast without the clock being run: the hold plays no part here.
    waitFor(toast->model().assign()); // nothing ticked, nothing before: unchanged
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(toast->panel()->isVisible());
}

TEST_F(SavedToastControllerTest, TheToastFollowsItsContentsSize)
{
    host.rows = {{QUuid::createUuid(), QStringLiteral("Work"), QStringLiteral("Work"), 1}};
    auto toast = make();
    toast->show();
    test::drainEvents();
    const QRect resting = toast->panel()->geometry();
    // The source's top and height plus the gap: 226.
    EXPECT_EQ(resting.top(), 200 + 18 + 8);
    waitFor(toast->model().loadPicker());
    // The window follows its contents after a layout pass, not within the call, so the test has to
    // wait for it.
    ASSERT_TRUE(test::runUntil([&] { return toast->panel()->geometry().height() > resting.height(); }));
    EXPECT_EQ(toast->panel()->geometry().top(), resting.top());
    // The source's centre is 300 + 80 / 2 = 340. One pixel is allowed for whole-number rounding.
    EXPECT_NEAR(toast->panel()->geometry().center().x(), 340, 1);
}

} // namespace
} // namespace vantrop
