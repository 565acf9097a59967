// Renders the help window (plain, copied, with the no-mail note) into PNG contact sheets
// (build/snapshots/help-light.png and -dark.png), walks it with the Tab key and checks its window rules: Return
// mails, Escape closes, one window at a time, the note grows the window below its fixed top edge.
#include "app/settings/HelpWindowController.h"
#include "app/ui/Appearance.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/QuickViews.h"
#include "support/SnapshotLanguage.h"
#include "support/ViewChecks.h"

#include <QAccessible>
#include <QDir>
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vantrop {
namespace {

// Host double that counts copies and keeps the snacks with the rectangle they were shown near.
// Links are dropped and the diagnostics are empty, so the tests read their results from these two
// fields.
class StillHelpHost : public HelpHost {
public:
    int copies = 0;
    std::vector<std::pair<QString, QRectF>> snacks;
    FeedbackDiagnostics diagnostics() override { return {}; }
    void copyText(const QString&) override { ++copies; }
    void openUrl(const QUrl&) override {}
    void showSnack(const QString& message, const QRectF& near) override { snacks.emplace_back(message, near); }
};

class HelpViewsTest : public ::testing::Test {
protected:
    // Switched on before a test opens its window. The state is process-wide and TearDown leaves it
    // on.
    void SetUp() override { QAccessible::setActive(true); }
    void TearDown() override
    {
        // The theme is shared by the whole process: without this, tests after the rendering one
        // would inherit the dark override its loop sets last.
        Theme::shared().setOverride(std::nullopt);
        // A failed ASSERT leaves a test before its own close(). The window has to go here, while
        // host, views and the counter its mail callback writes to still exist.
        if (HelpWindowController* open = HelpWindowController::current())
            open->close();
        test::drainEvents();
    }

    // Opens the window with a mail callback that answers mailOpens; false plays a machine without
    // a mail application. If a window is already open, its controller is returned.
    HelpWindowController& show(bool mailOpens = true)
    {
        HelpWindowController& controller =
            HelpWindowController::show(host, views.engine(), {[this, mailOpens](const QUrl&) {
                                           // Counted before the answer, so failed attempts count
                                           // too.
                                           ++mails;
                                           return mailOpens;
                                       }});
        test::drainEvents();
        return controller;
    }

    test::QuickViews views;
    StillHelpHost host;
    int mails = 0;
};

TEST_F(HelpViewsTest, RendersTheWindowInLightAndDark)
{
    const QString folder = vantrop::test::snapshotFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        Theme::shared().setOverride(appearance);
        QList<test::Shot> shots;
        struct State {
            const char* caption;
            std::function<void(HelpModel&)> prepare;
        };
        // The states run in order, each in a window of its own, so the copied state of the second
        // cannot show in the third picture.
        for (const State& state :
             {State{"help", [](HelpModel&) {}}, State{"help, copied", [](HelpModel& m) { m.copyAddress(); }},
              State{"help, no mail application", [](HelpModel& m) {
                        m.mailSupport();
                        // The mail attempt ends later, through the event loop. Grabbing before
                        // isMailing() falls could catch the window without its note.
                        EXPECT_TRUE(QTest::qWaitFor([&] { return !m.isMailing(); }, 5000));
                    }}}) {
            HelpWindowController& controller = show(false);
            state.prepare(controller.model());
            test::drainEvents();
            shots.append({QString::fromLatin1(state.caption), controller.window().grabWindow()});
            controller.close();
            test::drainEvents();
        }
        const bool dark = isDark(appearance);
        const QImage picture = test::sheet(shots, dark ? QColor(0x16, 0x1a, 0x21) : Qt::white,
                                           dark ? QColor(0xeb, 0xee, 0xf3) : QColor(0x16, 0x1a, 0x21), 3);
        const QString path = folder + (dark ? u"/help-dark.png"_qs : u"/help-light.png"_qs);
        ASSERT_TRUE(picture.save(path)) << path.toStdString();
    }
}

TEST_F(HelpViewsTest, TabReachesEveryControlWithItsName)
{
    HelpWindowController& controller = show();
    test::expectTabReachesEveryControl(controller.window(), "help");
    // Looks the link up by its localized text, so the check holds in whatever language is current.
    EXPECT_TRUE(test::control(controller.window().rootObject(), L::text(u"help.faq"_qs)));
}

TEST_F(HelpViewsTest, ReturnMailsAndEscapeCloses)
{
    HelpWindowController& controller = show();
    QQuickView& window = controller.window();
    // The window asks for the focus and the queue is drained first, so that the Return key finds
    // an active window.
    window.requestActivate();
    test::drainEvents();
    QTest::keyClick(&window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.model().isMailing(); }, 5000));
    test::drainEvents();
    EXPECT_EQ(mails, 1);
    QTest::keyClick(&window, Qt::Key_Escape);
    test::drainEvents();
    EXPECT_EQ(HelpWindowController::current(), nullptr);
}

TEST_F(HelpViewsTest, CopyAddressConfirmsWithASnackByTheWindow)
{
    // One way of copying the address: act performs it and snacks is how many confirmations it
    // should give. Both ways copy exactly once.
    struct Case {
        const char* name;
        std::function<void(HelpWindowController&)> act;
        int snacks;
    };
    const Case cases[] = {
        {"the copy button",
         [](HelpWindowController& c) { ASSERT_TRUE(test::press(c.window().rootObject(), L::text(u"help.copy"_qs))); },
         1},
        // The note already says the address was copied.
        {"no mail application",
         [](HelpWindowController& c) {
             c.model().mailSupport();
             ASSERT_TRUE(QTest::qWaitFor([&] { return !c.model().isMailing(); }, 5000));
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the counters in place between cases, while no window is open; the address of host
        // stays the same.
        host = {};
        HelpWindowController& controller = show(false);
        // Placed before the act, because the snack's rectangle is compared with where the window
        // stands afterwards.
        controller.window().setPosition(140, 90);
        test::drainEvents();
        c.act(controller);
        test::drainEvents();
        EXPECT_EQ(host.copies, 1);
        // Asserted, since the checks below index the first snack.
        ASSERT_EQ(int(host.snacks.size()), c.snacks);
        if (c.snacks > 0) {
            EXPECT_EQ(host.snacks[0].first, L::text(u"snack.copiedAddress"_qs));
            // The rectangle is that of the whole window with its frame, not just its content.
            EXPECT_EQ(host.snacks[0].second, QRectF(controller.window().frameGeometry()));
        }
        controller.close();
        test::drainEvents();
    }
}

TEST_F(HelpViewsTest, OneWindowAtATimeAndANewOneAfterClosing)
{
    // Kept as a pointer to compare identities while the window is open; it is not used after
    // close().
    HelpWindowController* first = &show();
    first->model().copyAddress();
    EXPECT_EQ(&show(), first);
    EXPECT_EQ(HelpWindowController::current(), first);
    // Closing while the copied state is on is harmless.
    first->close();
    test::drainEvents();
    EXPECT_EQ(HelpWindowController::current(), nullptr);
    HelpWindowController& second = show();
    // The new controller is told apart by its fresh state. Comparing addresses would prove little,
    // as a new object may land where a freed one was.
    EXPECT_FALSE(second.model().copied());
}

TEST_F(HelpViewsTest, NoteGrowsTheWindowBelowItsTopEdge)
{
    HelpWindowController& controller = show(false);
    QQuickView& window = controller.window();
    window.setPosition(100, 120);
    test::drainEvents();
    const int before = window.height();
    controller.model().mailSupport();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.model().isMailing(); }, 5000));
    test::drainEvents();
    EXPECT_GT(window.height(), before);
    // Growth goes downwards: the position set above must survive it, and so must the fixed width.
    EXPECT_EQ(window.position(), QPoint(100, 120));
    EXPECT_EQ(window.width(), 360);
    // Taking the note away has to give back exactly the earlier height, again without moving the
    // window.
    controller.model().setNote(std::nullopt);
    test::drainEvents();
    EXPECT_EQ(window.height(), before);
    EXPECT_EQ(window.position(), QPoint(100, 120));
}

TEST_F(HelpViewsTest, LanguageChangeRetitlesAndRefitsTheWindow)
{
    HelpWindowController& controller = show();
    QQuickView& window = controller.window();
    const QString english = window.title();
    const int height = window.height();
    // The pseudo language is allowed before it is chosen, and the two steps are undone in the
    // opposite order.
    L::setAllowPseudo(true);
    L::setLanguage(L::pseudoTag);
    test::drainEvents();
    const QString pseudo = window.title();
    // Read while the pseudo language is still on, because L::text answers in the current language.
    // The checks wait until English is back.
    const QString pseudoExpected = L::text(u"help.title"_qs);
    const int pseudoHeight = window.height();
    // The window takes whole pixels, so a fractional content height rounds up: 412.3 would give
    // 413, which cuts nothing off.
    const int implicitHeight = int(std::ceil(window.rootObject()->implicitHeight()));
    L::setLanguage(L::englishTag);
    L::setAllowPseudo(false);
    test::drainEvents();
    EXPECT_NE(pseudo, english);
    EXPECT_EQ(pseudo, pseudoExpected);
    EXPECT_EQ(pseudoHeight, implicitHeight);
    EXPECT_EQ(window.title(), english);
    EXPECT_EQ(window.height(), height);
}

} // namespace
} // namespace vantrop
