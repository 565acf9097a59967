// Captures with the real `vantrop` in the desktop session: text selected or copied in the helper application, the
// hot keys pressed with XTest, the bubble read back through X11 and AT-SPI, the requests in the stand-in's log.
#include "core/api/ApiClient.h"
#include "core/api/KeychainSessionStore.h"
#include "core/api/QtHttpTransport.h"
#include "core/api/Session.h"
#include "core/foundation/ClientInfo.h"
#include "core/foundation/JSONWriter.h"
#include "core/foundation/L.h"
#include "platform/secret/SecretStore.h"
#include "support/AsyncTestHelpers.h"
#include "support/DesktopHelper.h"
#include "support/DesktopKeys.h"
#include "support/Spin.h"
#include "support/StandIn.h"
#include "support/e2e/AccessibleTree.h"
#include "support/e2e/AppProcess.h"
#include "support/e2e/X11Desktop.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

using namespace vantrop;
using namespace std::chrono_literals;

namespace {

const QString vantropProgram = QStringLiteral(VANTROP_APP_PATH);
const QRect firstMonitor(0, 0, 1920, 1080);
const QRect secondMonitor(1920, 0, 1920, 1080);
const QByteArray previousText = "what the clipboard held before";

QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text of the request body member, or an empty text.
QString bodyText(const JSONValue& line, const char* member)
{
    const OptionalRef<JSONValue> body = line.member(QLatin1StringView("body"));
    if (!body)
        return {};
    const OptionalRef<JSONValue> value = body->member(QLatin1StringView(member));
    return value && value->stringValue() ? *value->stringValue() : QString();
}

class CaptureDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L::setLanguage(L::englishTag);
        secrets->clear(KeychainSessionStore::defaultService, QStringLiteral("local"));
    }

    void TearDown() override
    {
        if (app)
            app->stop();
        // Captured text never reaches the application's log.
        const QByteArray log = appLog();
        for (const QString& text : captured)
            EXPECT_FALSE(log.contains(text.toUtf8())) << "the log holds " << text.toStdString();
        secrets->clear(KeychainSessionStore::defaultService, QStringLiteral("local"));
    }

    // Signs in at the stand-in and leaves the session where vantrop finds it, with settings that skip the first-run
    // windows and give the native language.
    void signIn(const QString& nativeLanguage = QStringLiteral("zh"))
    {
        ApiClient api(
            std::make_shared<QtHttpTransport>(std::chrono::seconds(10), QtHttpTransport::Proxy::none),
            std::make_shared<KeychainSessionStore>(KeychainSessionStore::defaultService, QStringLiteral("local")),
            [this] { return standIn.baseURL(); }, ClientInfo::current(), [] { return QStringLiteral("en"); });
        ASSERT_NO_THROW(
            test::waitFor(api.login(QStringLiteral("reader@example.com"), QStringLiteral("Correct-horse-42"))));
        const std::optional<Session> session = api.currentSession();
        ASSERT_TRUE(session);
        JSONObject settings;
        settings.setValue(JSONValue(true), QStringLiteral("firstRunDone"));
        settings.setValue(JSONValue(true), QStringLiteral("languageChosen"));
        settings.setValue(JSONValue(nativeLanguage), QStringLiteral("nativeLanguage"));
        settings.setValue(JSONValue(QStringLiteral("local")), QStringLiteral("server"));
        settings.setValue(JSONValue(session->user.id.toString(QUuid::WithoutBraces).toLower()),
                          QStringLiteral("dataOwner"));
        QDir().mkpath(home->dataHome() + QStringLiteral("/Vantrop"));
        QFile file(home->dataHome() + QStringLiteral("/Vantrop/settings.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes;
        JSONWriter::write(JSONValue(settings), bytes);
        file.write(bytes);
    }

    // Starts vantrop against the stand-in and waits until it holds the clipboard hot key.
    void launch()
    {
        app = std::make_unique<test::AppProcess>(vantropProgram, QStringList{}, home);
        app->setEnvironment(QStringLiteral("VANTROP_API_URL"), standIn.baseURL().toString());
        app->start();
        // The hot keys are registered before the start-up's sync round begins; probing earlier could take the key
        // from under the registration.
        ASSERT_TRUE(test::spinUntil([&] { return appLog().contains("INFO sync.round start"); }, 20s))
            << app->standardError().toStdString();
        ASSERT_TRUE(holdsKey('1')) << appLog().toStdString();
    }

    // Whether another client holds Ctrl+Shift+<key>: the server refuses it to us.
    bool holdsKey(quint32 keysym)
    {
        const quint16 mask = test::DesktopKeys::controlMask | test::DesktopKeys::shiftMask;
        if (!keys.grab(keysym, mask))
            return true;
        keys.ungrab(keysym, mask);
        return false;
    }

    void pressHotkey(quint32 keysym)
    {
        keys.press(test::DesktopKeys::controlL);
        keys.press(test::DesktopKeys::shiftL);
        keys.tap(keysym);
        keys.release(test::DesktopKeys::shiftL);
        keys.release(test::DesktopKeys::controlL);
    }

    // The helper on the first monitor with the text in its line edit, `length` units from `start` selected, the
    // line focused, and the earlier clipboard owned by the helper.
    void prepare(test::DesktopHelper& helper, const QString& text, int start, int length,
                 const QByteArray& field = "line")
    {
        helper.show(QPoint(300, 400));
        helper.ownClipboard({{QStringLiteral("text/plain"), previousText}});
        helper.setText(field, text);
        helper.focus(field);
        helper.select(field, start, length);
        captured << text;
        ASSERT_TRUE(test::spinUntil(
            [&] { return desktop.focusedWindow() && desktop.focusedWindow()->id == helper.windowId(); }, 5s));
    }

    // vantrop's visible windows.
    std::vector<test::X11Desktop::Window> appWindows()
    {
        std::vector<test::X11Desktop::Window> found;
        for (const test::X11Desktop::Window& window : desktop.windows(test::X11Desktop::Query::ofProcess(app->pid())))
            if (window.geometry.width() > 100)
                found.push_back(window);
        return found;
    }

    std::string windowList()
    {
        std::string text;
        for (const test::X11Desktop::Window& w : desktop.windows(test::X11Desktop::Query::ofProcess(app->pid())))
            text += QStringLiteral("window %1 at %2,%3 %4x%5\n")
                        .arg(w.title)
                        .arg(w.geometry.x())
                        .arg(w.geometry.y())
                        .arg(w.geometry.width())
                        .arg(w.geometry.height())
                        .toStdString();
        return text;
    }

    std::optional<test::X11Desktop::Window> waitForBubble()
    {
        std::optional<test::X11Desktop::Window> bubble;
        test::spinUntil(
            [&] {
                const auto windows = appWindows();
                if (windows.empty())
                    return false;
                bubble = windows.back();
                return true;
            },
            15s);
        return bubble;
    }

    // An accessible object of vantrop whose name or text holds the text.
    std::optional<test::AccessibleObject> showing(const QString& text, std::chrono::milliseconds limit = 10s)
    {
        const std::optional<test::AccessibleObject> tree = test::AccessibleTree::waitForApplication(app->pid(), 10s);
        if (!tree)
            return std::nullopt;
        std::optional<test::AccessibleObject> found;
        test::spinUntil(
            [&] {
                found = tree->find({QString(), text, test::AccessibleObject::Query::Name::contains});
                if (found)
                    return true;
                for (const test::AccessibleObject& object : tree->findAll({}))
                    if (object.text().contains(text)) {
                        found = object;
                        return true;
                    }
                return false;
            },
            limit);
        return found;
    }

    // The tree, and the texts of the objects that have one.
    std::string dump()
    {
        const std::optional<test::AccessibleObject> tree = test::AccessibleTree::application(app->pid());
        if (!tree)
            return "(no accessible application)";
        QString text = tree->dump();
        for (const test::AccessibleObject& object : tree->findAll({}))
            if (!object.text().isEmpty())
                text += object.role() + QStringLiteral(" \"") + object.name() + QStringLiteral("\" holds \"") +
                        object.text() + QStringLiteral("\"\n");
        return text.toStdString();
    }

    QByteArray appLog() const
    {
        QByteArray logs;
        QDirIterator it(home->stateHome(), {QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            logs += fileText(it.next());
        return logs;
    }

    // The stand-in's requests to a path below /api/v1, in order.
    QList<JSONValue> requests(const QString& path)
    {
        QList<JSONValue> found;
        for (const JSONValue& line : standIn.logLines()) {
            const OptionalRef<JSONValue> logged = line.member(QLatin1StringView("path"));
            if (logged && logged->stringValue() && logged->stringValue()->endsWith(path))
                found.append(line);
        }
        return found;
    }

    // The translation requests of `text` into the native language.
    int translationsOf(const QString& text)
    {
        int count = 0;
        for (const JSONValue& line : requests(QStringLiteral("/translate")))
            if (bodyText(line, "text") == text && bodyText(line, "target") == QStringLiteral("zh"))
                ++count;
        return count;
    }

    std::unique_ptr<platform::SecretStore> secrets = platform::makeLibsecretStore();
    test::StandIn standIn;
    test::X11Desktop desktop;
    test::DesktopKeys keys;
    std::shared_ptr<test::AppHome> home = std::make_shared<test::AppHome>();
    std::unique_ptr<test::AppProcess> app;
    QStringList captured;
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
