// Captures with the real `vantrop` in the desktop session: text selected or copied in the helper application, the
// hot keys pressed with XTest, the bubble read back through X11 and AT-SPI, the requests in the stand-in's log.
#include "CaptureSession.h"

#include <QRegularExpression>

using namespace vantrop;
using namespace vantrop::test;
using namespace std::chrono_literals;

namespace {

class CaptureDesktopTest : public CaptureSessionTest {
protected:
    // The translation requests of `text` into the native language.
    int translationsOf(const QString& text)
    {
        int count = 0;
        for (const JSONValue& line : requests(QStringLiteral("/translate")))
            if (bodyText(line, "text") == text && bodyText(line, "target") == QStringLiteral("zh"))
                ++count;
        return count;
    }
};

TEST_F(CaptureDesktopTest, TheHotKeyTranslatesTheSelectionBesideTheFieldAndPutsTheClipboardBack)
{
    signIn();
    launch();
    test::DesktopHelper helper;
    prepare(helper, QStringLiteral("The plane will take off soon"), 4, 5);
    const QRect field = helper.geometry("line");

    pressHotkey('1');
    ASSERT_TRUE(test::spinUntil([&] { return translationsOf(QStringLiteral("plane")) == 1; }, 10s))
        << standIn.logText().toStdString() << appLog().toStdString();

    const std::optional<test::X11Desktop::Window> bubble = waitForBubble();
    ASSERT_TRUE(bubble) << appLog().toStdString();
    EXPECT_TRUE(firstMonitor.contains(bubble->geometry)) << bubble->geometry.x() << "," << bubble->geometry.y();
    // Inside the usable area: clear of the tray's panel, which reserves the top of the first monitor.
    for (const test::X11Desktop::Window& panel :
         desktop.windows(test::X11Desktop::Query::ofClass(QStringLiteral("panel"))))
        EXPECT_FALSE(panel.geometry.intersects(bubble->geometry))
            << panel.geometry.y() << "+" << panel.geometry.height();
    // Beside the field: just above or below it, overlapping it horizontally.
    const int gap = std::max(bubble->geometry.top() - field.bottom(), field.top() - bubble->geometry.bottom());
    EXPECT_LT(gap, 60) << "bubble " << bubble->geometry.y() << " field " << field.y();
    EXPECT_TRUE(bubble->geometry.left() < field.right() && bubble->geometry.right() > field.left());
    EXPECT_TRUE(showing(QStringLiteral("[stand-in] plane"))) << dump();

    EXPECT_TRUE(test::spinUntil([&] { return helper.clipboardData(QStringLiteral("text/plain")) == previousText; }, 3s))
        << helper.clipboardData(QStringLiteral("text/plain")).value_or("(none)").toStdString();
    EXPECT_TRUE(appLog().contains("INFO capture.selection copied"));
}

// The bubble's log line splits the time to its first frame into the steps on the way, for the first bubble after a
// login start (the view compiled while the copy runs) and a later one: each share is there, none is negative, and
// together they make the time shown.
TEST_F(CaptureDesktopTest, EachBubbleLogsWhereItsTimeWent)
{
    signIn();
    launch();
    test::DesktopHelper helper;
    const QStringList steps{QStringLiteral("close"),  QStringLiteral("build"), QStringLiteral("present"),
                            QStringLiteral("answer"), QStringLiteral("sync"),  QStringLiteral("draw")};
    const auto drawnLines = [&] {
        QList<QByteArray> lines;
        for (const QByteArray& line : appLog().split('\n'))
            if (line.contains(" INFO bubble.drawn "))
                lines.append(line);
        return lines;
    };
    for (const QString& word : {QStringLiteral("plane"), QStringLiteral("train")}) {
        SCOPED_TRACE(word.toStdString());
        const qsizetype before = drawnLines().size();
        prepare(helper, QStringLiteral("The ") + word + QStringLiteral(" will leave soon"), 4, int(word.size()));
        pressHotkey('1');
        ASSERT_TRUE(test::spinUntil([&] { return drawnLines().size() > before; }, 10s)) << appLog().toStdString();
        const QString line = QString::fromUtf8(drawnLines().at(before));
        const auto figure = [&](const QString& name) -> std::optional<double> {
            const QRegularExpressionMatch match =
                QRegularExpression(QStringLiteral(" %1=(-?[0-9.]+)ms").arg(name)).match(line);
            if (!match.hasMatch())
                return std::nullopt;
            return match.captured(1).toDouble();
        };
        const std::optional<double> shown = figure(QStringLiteral("shown"));
        ASSERT_TRUE(shown) << line.toStdString();
        double sum = 0;
        for (const QString& step : steps) {
            const std::optional<double> share = figure(step);
            ASSERT_TRUE(share) << step.toStdString() << " in " << line.toStdString();
            EXPECT_GE(*share, 0) << step.toStdString() << " in " << line.toStdString();
            sum += *share;
        }
        EXPECT_NEAR(sum, *shown, 0.05 * double(steps.size()) + 0.05) << line.toStdString();
    }
}

TEST_F(CaptureDesktopTest, APasswordFieldIsNeverCopied)
{
    signIn();
    launch();
    test::DesktopHelper helper;
    helper.show(QPoint(300, 400));
    // The clipboard holds no text: what the bubble shows is the notice of an empty clipboard.
    helper.ownClipboard({{QStringLiteral("image/png"), QByteArray("\x89PNG")}});
    helper.setText("password", QStringLiteral("Secret-pass-99"));
    captured << QStringLiteral("Secret-pass-99");
    helper.focus("password");
    helper.select("password", 0, 6);
    ASSERT_TRUE(test::spinUntil(
        [&] { return desktop.focusedWindow() && desktop.focusedWindow()->id == helper.windowId(); }, 5s));

    pressHotkey('1');
    ASSERT_TRUE(waitForBubble()) << appLog().toStdString();
    EXPECT_TRUE(showing(L::text(QStringLiteral("capture.clipboardEmpty")))) << dump();
    EXPECT_EQ(helper.count("copies"), 0);
    EXPECT_EQ(helper.clipboardFormats(), QStringList{QStringLiteral("image/png")});
    EXPECT_TRUE(requests(QStringLiteral("/translate")).isEmpty());
    EXPECT_TRUE(appLog().contains("INFO capture.selection unchanged")) << appLog().toStdString();
}

TEST_F(CaptureDesktopTest, ADoubleCopyInTheHelperOpensTheBubble)
{
    signIn();
    launch();
    test::DesktopHelper helper;
    prepare(helper, QStringLiteral("copy this twice"), 0, 4);

    keys.press(test::DesktopKeys::controlL);
    keys.tap('c');
    test::spinFor(200ms);
    keys.tap('c');
    test::spinFor(100ms);
    keys.release(test::DesktopKeys::controlL);

    ASSERT_TRUE(test::spinUntil([&] { return translationsOf(QStringLiteral("copy")) == 1; }, 10s))
        << standIn.logText().toStdString() << appLog().toStdString();
    ASSERT_TRUE(waitForBubble());
    EXPECT_TRUE(showing(QStringLiteral("[stand-in] copy"))) << dump();
}

TEST_F(CaptureDesktopTest, QuickTranslateOpensOnTheMonitorUnderThePointer)
{
    signIn();
    launch();
    struct Case {
        const char* name;
        QPoint pointer;
        QRect monitor;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"second monitor", QPoint(2900, 700), secondMonitor},
             {"first monitor", QPoint(500, 700), firstMonitor},
         }) {
        SCOPED_TRACE(c.name);
        desktop.moveTo(c.pointer);
        pressHotkey('0');
        std::optional<test::X11Desktop::Window> bubble;
        ASSERT_TRUE(test::spinUntil(
            [&] {
                const auto windows = appWindows();
                if (windows.empty() || !c.monitor.intersects(windows.back().geometry))
                    return false;
                bubble = windows.back();
                return true;
            },
            15s))
            << appLog().toStdString() << windowList();
        EXPECT_TRUE(c.monitor.contains(bubble->geometry)) << bubble->geometry.x() << "," << bubble->geometry.y();
        // Centred on that monitor, near its top.
        EXPECT_NEAR(bubble->geometry.center().x(), c.monitor.center().x(), 40);
        EXPECT_LT(bubble->geometry.top(), c.monitor.top() + c.monitor.height() / 4);
        // The next capture closes this bubble.
    }
}

TEST_F(CaptureDesktopTest, AHeldHotKeyMakesOneBubble)
{
    signIn();
    launch();
    test::DesktopHelper helper;
    prepare(helper, QStringLiteral("hold the key down"), 0, 4);

    keys.press(test::DesktopKeys::controlL);
    keys.press(test::DesktopKeys::shiftL);
    keys.press('1');
    // Past the auto-repeat delay, within the second the copy waits for the keys to be released.
    test::spinFor(850ms);
    keys.release('1');
    keys.release(test::DesktopKeys::shiftL);
    keys.release(test::DesktopKeys::controlL);

    ASSERT_TRUE(test::spinUntil([&] { return translationsOf(QStringLiteral("hold")) >= 1; }, 10s))
        << standIn.logText().toStdString() << appLog().toStdString();
    test::spinFor(1500ms);
    EXPECT_EQ(translationsOf(QStringLiteral("hold")), 1) << standIn.logText().toStdString();
    EXPECT_EQ(appWindows().size(), 1u);
    int selections = 0;
    for (const QByteArray& line : appLog().split('\n'))
        selections += line.contains("capture.selection") ? 1 : 0;
    EXPECT_EQ(selections, 1) << appLog().toStdString();
}

TEST_F(CaptureDesktopTest, TextInTheNativeLanguageGetsTheExpressAnswer)
{
    signIn(QStringLiteral("zh"));
    launch();
    test::DesktopHelper helper;
    const QString chinese = QStringLiteral("我们明天去公园散步吧");
    prepare(helper, chinese, 0, int(chinese.size()));

    pressHotkey('1');
    ASSERT_TRUE(test::spinUntil(
        [&] {
            for (const JSONValue& line : requests(QStringLiteral("/ai/express")))
                if (bodyText(line, "text") == chinese)
                    return true;
            return false;
        },
        10s))
        << standIn.logText().toStdString() << appLog().toStdString();
    EXPECT_EQ(translationsOf(chinese), 0) << "native text is phrased, not translated";
    ASSERT_TRUE(waitForBubble());
    EXPECT_TRUE(showing(QStringLiteral("[stand-in]"))) << dump();
}

// Saves from the bubble: the library's request, then the saved toast with the stand-in's categories, or the failure
// as a snack and never the toast.
TEST_F(CaptureDesktopTest, ASaveShowsTheToastAndAFailedSaveOnlyItsSnack)
{
    struct Case {
        const char* name;
        bool refused;
        int start; // the selected word of "a ticket for the train"
        int length;
    };
    for (const Case& c : std::initializer_list<Case>{{"saved", false, 2, 6}, {"refused", true, 17, 5}}) {
        SCOPED_TRACE(c.name);
        if (app)
            app->stop();
        home = std::make_shared<test::AppHome>();
        standIn.loadScript(JSONValue(JSONObject{}));
        if (c.refused)
            standIn.refuseSaves();
        signIn();
        launch();
        test::DesktopHelper helper;
        const QString sentence = QStringLiteral("a ticket for the train");
        const QString word = sentence.mid(c.start, c.length);
        prepare(helper, sentence, c.start, c.length);
        pressHotkey('1');
        ASSERT_TRUE(test::spinUntil([&] { return translationsOf(word) == 1; }, 10s)) << appLog().toStdString();
        const std::optional<test::AccessibleObject> save =
            showing(L::text(QStringLiteral("action.saveToLibrary")), 10s);
        ASSERT_TRUE(save) << dump();
        ASSERT_TRUE(test::spinUntil([&] { return save->enabled(); }, 5s)) << dump();
        ASSERT_TRUE(save->doDefaultAction());

        ASSERT_TRUE(test::spinUntil(
            [&] {
                for (const JSONValue& line : requests(QStringLiteral("/entries")))
                    if (bodyText(line, "text") == word)
                        return true;
                return false;
            },
            10s))
            << standIn.logText().toStdString();
        if (c.refused) {
            // The snack pill, and no toast: no window beside the bubble names a category.
            EXPECT_TRUE(test::spinUntil([&] { return desktop.unmanagedWindows(app->pid()).size() == 1; }, 5s));
            test::spinFor(1s);
            for (const QString& category : {QStringLiteral("Daily life"), QStringLiteral("Travel")})
                EXPECT_FALSE(showing(category, 200ms)) << dump();
            EXPECT_EQ(appWindows().size(), 1u) << windowList();
        } else {
            // The toast names the entry's place; its picker lists the stand-in's categories.
            ASSERT_TRUE(showing(L::text(QStringLiteral("categories.uncategorized")), 5s)) << dump();
            const std::optional<test::AccessibleObject> change =
                showing(L::text(QStringLiteral("categories.toast.change")), 5s);
            ASSERT_TRUE(change) << dump();
            ASSERT_TRUE(change->doDefaultAction());
            for (const QString& category : {QStringLiteral("Daily life"), QStringLiteral("Work / Meetings")})
                EXPECT_TRUE(showing(category, 5s)) << dump() << standIn.logText().toStdString();
            EXPECT_EQ(desktop.unmanagedWindows(app->pid()).size(), 0u) << "no snack beside the toast";
        }
    }
}

} // namespace
