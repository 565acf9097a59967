// The screenshot with the real `vantrop` in the desktop session: the helper's known words on the left monitor, the
// hot key pressed with XTest, the overlays over both monitors, a drag across two words, and the bubble with those
// words and their translation; Escape and a second press end the session without a bubble, and the key works on.
#include "CaptureSession.h"

using namespace vantrop;
using namespace vantrop::test;
using namespace std::chrono_literals;

namespace {

const QString bannerText = QStringLiteral("Apples grow on trees");

class ScreenshotDesktopTest : public CaptureSessionTest {
protected:
    // vantrop's override-redirect windows that cover a whole monitor.
    int overlaysShown()
    {
        int count = 0;
        for (const X11Desktop::Window& window : desktop.unmanagedWindows(app->pid()))
            if (window.geometry == firstMonitor || window.geometry == secondMonitor)
                ++count;
        return count;
    }

    bool overlaysUp()
    {
        return spinUntil([&] { return overlaysShown() == 2; }, 5s);
    }
    bool overlaysGone()
    {
        return spinUntil([&] { return overlaysShown() == 0; }, 5s);
    }

    // XTest: a drag from above left of `first` to below right of `last`.
    void dragAround(const QRect& first, const QRect& last)
    {
        desktop.drag(first.topLeft() - QPoint(8, 8), last.bottomRight() + QPoint(3, 8));
    }

    int translationsOf(const QString& text)
    {
        int count = 0;
        for (const JSONValue& line : requests(QStringLiteral("/translate")))
            if (bodyText(line, "text") == text)
                ++count;
        return count;
    }
};

TEST_F(ScreenshotDesktopTest, ADragAcrossTwoWordsOpensTheirTranslation)
{
    signIn();
    launch();
    DesktopHelper helper;
    const QList<QRect> words = helper.showBanner(QPoint(200, 300), bannerText);
    ASSERT_EQ(words.size(), 4);
    captured << bannerText;

    pressHotkey('2');
    ASSERT_TRUE(overlaysUp()) << appLog().toStdString();
    EXPECT_TRUE(appLog().contains("INFO screenshot.start screens=2")) << appLog().toStdString();
    // A box around the first two words, started off any word (so it is a box whether or not the words are
    // recognised yet: the result waits for the recognition).
    dragAround(words[0], words[1]);

    ASSERT_TRUE(spinUntil([&] { return translationsOf(QStringLiteral("Apples grow")) == 1; }, 20s))
        << standIn.logText().toStdString() << appLog().toStdString();
    EXPECT_TRUE(overlaysGone());
    const std::optional<X11Desktop::Window> bubble = waitForBubble();
    ASSERT_TRUE(bubble) << windowList();
    EXPECT_TRUE(firstMonitor.contains(bubble->geometry)) << bubble->geometry.x() << "," << bubble->geometry.y();
    EXPECT_TRUE(showing(QStringLiteral("[stand-in] Apples grow"))) << dump();
    EXPECT_TRUE(appLog().contains("INFO screenshot.done words=2")) << appLog().toStdString();
}

TEST_F(ScreenshotDesktopTest, EscapeAndASecondPressCancelAndTheKeyWorksAfterwards)
{
    signIn();
    launch();
    DesktopHelper helper;
    const QList<QRect> words = helper.showBanner(QPoint(200, 300), bannerText);
    ASSERT_EQ(words.size(), 4);
    captured << bannerText;

    struct Case {
        const char* name;
        std::function<void()> cancel;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"escape", [&] { keys.tap(DesktopKeys::escape); }},
             {"a second press", [&] { pressHotkey('2'); }},
             {"escape once more", [&] { keys.tap(DesktopKeys::escape); }},
         }) {
        SCOPED_TRACE(c.name);
        pressHotkey('2');
        ASSERT_TRUE(overlaysUp()) << appLog().toStdString();
        c.cancel();
        EXPECT_TRUE(overlaysGone()) << appLog().toStdString();
    }
    spinFor(500ms);
    EXPECT_TRUE(appWindows().empty()) << windowList();
    EXPECT_TRUE(requests(QStringLiteral("/translate")).isEmpty());

    // After three ended sessions the key still starts one, and its words reach the bubble.
    pressHotkey('2');
    ASSERT_TRUE(overlaysUp()) << appLog().toStdString();
    dragAround(words[2], words[3]);
    EXPECT_TRUE(spinUntil([&] { return translationsOf(QStringLiteral("on trees")) == 1; }, 20s))
        << standIn.logText().toStdString() << appLog().toStdString();
}

} // namespace
