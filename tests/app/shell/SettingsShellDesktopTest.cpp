// The settings window of the real `vantrop` in the desktop session, opened from the tray menu and driven through
// AT-SPI and XTest: start at login, a recorded hot key, a key another client holds, the account's deletion and a
// settings file with bad values.
#include "CaptureSession.h"

#include "core/foundation/JSONParser.h"
#include "support/e2e/TrayMenu.h"

#include <QDir>
#include <QFile>
#include <QUrl>

namespace vantrop {
namespace {

using namespace std::chrono_literals;

constexpr quint32 altL = 0xffe9;
constexpr quint16 altMask = 8;      // Mod1
constexpr quint16 numLockMask = 16; // Mod2

// The windows are opened from the XEmbed tray's menu; without it the tests are skipped.
class SettingsShellDesktopTest : public test::CaptureSessionTest {
protected:
    void SetUp() override
    {
        test::CaptureSessionTest::SetUp();
        if (test::sessionTray() != test::TrayKind::xembed)
            GTEST_SKIP() << "the windows are opened from the XEmbed tray's menu";
    }

    // Starts vantrop and opens its settings window.
    std::optional<test::AccessibleObject> launchToSettings()
    {
        launch();
        return openSettings();
    }

    QString dataFile(const QString& name) const { return home->dataHome() + QStringLiteral("/Vantrop/") + name; }

    JSONValue settingsFile() const
    {
        try {
            return JSONParser::parse(test::fileText(dataFile(QStringLiteral("settings.json"))));
        } catch (const std::exception&) {
            return JSONValue();
        }
    }

    // Opens the settings window from the tray menu and answers its accessible tree (none, with a failure, when it
    // does not open).
    std::optional<test::AccessibleObject> openSettings()
    {
        if (!desktop.waitForTrayIcon(app->pid(), 15s)) {
            ADD_FAILURE() << "no tray icon";
            return std::nullopt;
        }
        const std::optional<test::AccessibleObject> menu = test::openTrayMenu(desktop, events, app->pid());
        if (!menu) {
            ADD_FAILURE() << "no tray menu";
            return std::nullopt;
        }
        const std::optional<test::AccessibleObject> item =
            menu->find({QStringLiteral("menu item"), L::text(QStringLiteral("tray.settings")),
                        test::AccessibleObject::Query::Name::contains});
        if (!item || !item->enabled()) {
            ADD_FAILURE() << "no settings item\n" << menu->dump().toStdString();
            return std::nullopt;
        }
        item->doDefaultAction();
        if (!desktop.waitForWindow(
                test::X11Desktop::Query::ofProcess(app->pid()).andTitle(L::text(QStringLiteral("settings.title"))),
                15s)) {
            ADD_FAILURE() << "no settings window\n" << windowList() << appLog().toStdString();
            return std::nullopt;
        }
        return test::AccessibleTree::waitForApplication(app->pid(), 10s);
    }

    std::optional<test::AccessibleObject> control(const test::AccessibleObject& tree, const QString& role,
                                                  const QString& name)
    {
        return tree.waitFor({role, name, test::AccessibleObject::Query::Name::contains, false}, 10s);
    }

    // Presses Ctrl+Alt+<key> with XTest.
    void pressControlAlt(quint32 keysym)
    {
        keys.press(test::DesktopKeys::controlL);
        keys.press(altL);
        keys.tap(keysym);
        keys.release(altL);
        keys.release(test::DesktopKeys::controlL);
    }

    // Whether another client (vantrop) holds the key with these modifiers.
    bool held(quint32 keysym, quint16 modifiers)
    {
        if (!keys.grab(keysym, modifiers))
            return true;
        keys.ungrab(keysym, modifiers);
        return false;
    }

    // Clicks the clipboard key's recorder, then presses Ctrl+Alt+<key> for it.
    void recordClipboardKey(const test::AccessibleObject& tree, quint32 keysym)
    {
        const QString feature = L::text(QStringLiteral("feature.clipboard"));
        const std::optional<test::AccessibleObject> recorder = control(tree, QStringLiteral("push button"), feature);
        ASSERT_TRUE(recorder) << dump();
        ASSERT_TRUE(recorder->doDefaultAction());
        ASSERT_TRUE(test::spinUntil(
            [&] { return !held('1', test::DesktopKeys::controlMask | test::DesktopKeys::shiftMask); }, 5s))
            << "the keys are released while one is recorded";
        pressControlAlt(keysym);
    }

    test::AccessibleEvents events;
};

TEST_F(SettingsShellDesktopTest, StartAtLoginWritesAndRemovesTheAutostartEntry)
{
    signIn();
    const std::optional<test::AccessibleObject> tree = launchToSettings();
    ASSERT_TRUE(tree);
    const QString entry = home->configHome() + QStringLiteral("/autostart/app.vantrop.Vantrop.desktop");
    ASSERT_FALSE(QFile::exists(entry));
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        const std::optional<test::AccessibleObject> toggle =
            control(*tree, QStringLiteral("push button"), L::text(QStringLiteral("settings.autostart")));
        ASSERT_TRUE(toggle) << dump();
        ASSERT_TRUE(toggle->doDefaultAction());
        EXPECT_TRUE(test::spinUntil([&] { return QFile::exists(entry) == on; }, 5s));
        EXPECT_TRUE(test::spinUntil([&] { return settingsFile().member("launchAtLogin") == JSONValue(on); }, 5s));
        if (on) {
            EXPECT_TRUE(test::fileText(entry).contains("--login-item"));
        }
    }
}

// Ctrl+Alt+K recorded for the clipboard key: stored, grabbed and answering; Ctrl+Shift+1 is free again.
TEST_F(SettingsShellDesktopTest, ARecordedClipboardKeyReplacesTheOldOne)
{
    signIn();
    const std::optional<test::AccessibleObject> tree = launchToSettings();
    ASSERT_TRUE(tree);
    recordClipboardKey(*tree, 'k');
    EXPECT_TRUE(test::spinUntil(
        [&] { return settingsFile().member("clipboardHotkey") == JSONValue(QStringLiteral("⌥⌘K")); }, 10s))
        << test::fileText(dataFile(QStringLiteral("settings.json"))).toStdString() << appLog().toStdString();
    EXPECT_TRUE(test::spinUntil([&] { return appLog().contains("INFO hotkey.set clipboard ⌥⌘K"); }, 5s));
    EXPECT_TRUE(test::spinUntil([&] { return held('k', test::DesktopKeys::controlMask | altMask); }, 5s));
    EXPECT_FALSE(held('1', test::DesktopKeys::controlMask | test::DesktopKeys::shiftMask)) << "the old key is free";

    // The new key starts a capture of the selection; the old one reaches nobody of ours.
    test::DesktopHelper helper;
    prepare(helper, QStringLiteral("quiet harbour"), 0, 5);
    const int before = appLog().count("INFO capture.selection");
    pressHotkey('1');
    pressControlAlt('k');
    EXPECT_TRUE(test::spinUntil([&] { return appLog().count("INFO capture.selection") == before + 1; }, 10s))
        << appLog().toStdString();
}

// A key another client holds (here with NumLock, so the plain press still reaches the recorder) is refused with the
// text that names it, and the clipboard key stays Ctrl+Shift+1.
TEST_F(SettingsShellDesktopTest, AKeyAnotherClientHoldsIsRefusedAndTheOldKeyStays)
{
    signIn();
    launch();
    test::DesktopKeys other;
    ASSERT_TRUE(other.grab('j', test::DesktopKeys::controlMask | altMask | numLockMask));
    const std::optional<test::AccessibleObject> tree = openSettings();
    ASSERT_TRUE(tree);
    recordClipboardKey(*tree, 'j');
    const QString refused = L::text(QStringLiteral("settings.hotkey.takenNamed"),
                                    {{QStringLiteral("hotkey"), QStringLiteral("Ctrl+Alt+J")}});
    EXPECT_TRUE(showing(refused)) << dump();
    EXPECT_TRUE(
        test::spinUntil([&] { return held('1', test::DesktopKeys::controlMask | test::DesktopKeys::shiftMask); }, 5s))
        << "the old key is registered again";
    const JSONValue file = settingsFile();
    const OptionalRef<JSONValue> stored = file.member("clipboardHotkey");
    EXPECT_TRUE(!stored || *stored == JSONValue(QStringLiteral("⇧⌘1"))) << "the default key is kept";
    other.ungrab('j', test::DesktopKeys::controlMask | altMask | numLockMask);
}

// The password confirms the deletion: the request goes out, the queue and the recent saves are empty on disk, the
// keyring holds no session, the account's e-mail is gone from the settings.
TEST_F(SettingsShellDesktopTest, DeletionWithThePasswordLeavesNothingOfTheAccount)
{
    signIn();
    QFile queue(dataFile(QStringLiteral("queue.json")));
    ASSERT_TRUE(queue.open(QIODevice::WriteOnly));
    queue.write(R"([{"id": "5b1f6a58-0d71-4d6a-9b43-2f5ad1d5e001", "path": "/entries", "body": {"text": "kept word"},
                    "createdAt": "2026-01-02T03:04:05Z", "attempts": 0}])");
    queue.close();
    QFile recent(dataFile(QStringLiteral("recent.json")));
    ASSERT_TRUE(recent.open(QIODevice::WriteOnly));
    recent.write(R"([{"text": "train ticket", "type": "word", "savedAt": "2026-01-02T03:04:05Z"}])");
    recent.close();
    const std::optional<test::AccessibleObject> tree = launchToSettings();
    ASSERT_TRUE(tree);
    const std::optional<test::AccessibleObject> open =
        control(*tree, QStringLiteral("push button"), L::text(QStringLiteral("settings.delete")));
    ASSERT_TRUE(open) << dump();
    ASSERT_TRUE(open->doDefaultAction());
    const std::optional<test::AccessibleObject> password = control(*tree, QStringLiteral("password text"), QString());
    ASSERT_TRUE(password) << dump();
    // Typed as a user types it, into the focused field.
    if (!password->focused())
        desktop.click(password->extents().center());
    ASSERT_TRUE(test::spinUntil([&] { return password->focused(); }, 5s)) << dump();
    keys.type(QStringLiteral("Correct-horse-42"));
    ASSERT_TRUE(test::spinUntil([&] { return password->text().size() == 16; }, 5s)) << password->text().size();
    const std::optional<test::AccessibleObject> confirm =
        tree->waitFor({QStringLiteral("push button"), L::text(QStringLiteral("settings.delete.confirm"))}, 10s);
    ASSERT_TRUE(confirm) << dump();
    ASSERT_TRUE(confirm->doDefaultAction());

    EXPECT_TRUE(test::spinUntil(
        [&] {
            for (const JSONValue& line : requests(QStringLiteral("/me")))
                if (line.member("method") == JSONValue(QStringLiteral("DELETE")))
                    return true;
            return false;
        },
        15s))
        << standIn.logText().toStdString();
    EXPECT_TRUE(test::spinUntil(
        [&] {
            return secrets->lookup(KeychainSessionStore::defaultService, QStringLiteral("local")).status ==
                   platform::SecretStatus::itemNotFound;
        },
        10s));
    EXPECT_TRUE(test::spinUntil([&] { return appLog().contains("INFO auth.deleted"); }, 10s)) << appLog().toStdString();
    EXPECT_FALSE(test::fileText(dataFile(QStringLiteral("queue.json"))).contains("kept word"));
    EXPECT_FALSE(test::fileText(dataFile(QStringLiteral("recent.json"))).contains("train ticket"));
    const JSONValue settings = settingsFile();
    EXPECT_FALSE(settings.member("lastEmail").has_value());
    EXPECT_FALSE(settings.member("dataOwner").has_value());
    EXPECT_FALSE(appLog().contains("Correct-horse-42"));
}

// Values of the wrong type or outside their vocabulary open with the defaults; the log names each key.
TEST_F(SettingsShellDesktopTest, BadValuesInTheSettingsFileOpenWithTheDefaultsAndAreNamed)
{
    signIn(QStringLiteral("zh"), {{QStringLiteral("theme"), JSONValue(QStringLiteral("purple"))},
                                  {QStringLiteral("copyCopyEnabled"), JSONValue(QStringLiteral("yes"))},
                                  {QStringLiteral("autoPop"), JSONValue(7)},
                                  {QStringLiteral("visibleDimensions"), JSONValue(QStringLiteral("meaning"))}});
    launch();
    const QByteArray log = appLog();
    for (const char* key : {"theme", "copyCopyEnabled", "autoPop", "visibleDimensions"})
        EXPECT_TRUE(log.contains(key)) << key << "\n" << log.toStdString();
    const std::optional<test::AccessibleObject> tree = openSettings();
    ASSERT_TRUE(tree);
    // The double-copy switch stands at its default (on): flipping it turns double copy off.
    const std::optional<test::AccessibleObject> copyCopy =
        control(*tree, QStringLiteral("push button"), L::text(QStringLiteral("settings.copyCopy")));
    ASSERT_TRUE(copyCopy) << dump();
    ASSERT_TRUE(copyCopy->doDefaultAction());
    EXPECT_TRUE(test::spinUntil([&] { return settingsFile().member("copyCopyEnabled") == JSONValue(false); }, 5s))
        << test::fileText(dataFile(QStringLiteral("settings.json"))).toStdString();
    EXPECT_EQ(settingsFile().member("theme"), JSONValue(QStringLiteral("system")));
}

// The help window's mail goes to the desktop's mailto handler, which receives the whole link: the support address,
// the subject and the diagnostics naming Linux, but no password or token.
TEST_F(SettingsShellDesktopTest, TheHelpMailReachesTheMailtoHandlerWhole)
{
    signIn();
    // A mail application of the test's: a desktop entry that writes the link it is given to a file.
    const QString received = home->home() + QStringLiteral("/mail-link.txt");
    const QString script = home->home() + QStringLiteral("/test-mail.sh");
    QFile program(script);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/mail-link.txt\"\n");
    program.close();
    program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir().mkpath(home->dataHome() + QStringLiteral("/applications"));
    QFile entry(home->dataHome() + QStringLiteral("/applications/vantrop-test-mail.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write(("[Desktop Entry]\nType=Application\nName=Test mail\nExec=" + script.toUtf8() +
                 " %u\nMimeType=x-scheme-handler/mailto;\n"));
    entry.close();
    QFile defaults(home->configHome() + QStringLiteral("/mimeapps.list"));
    ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
    defaults.write("[Default Applications]\nx-scheme-handler/mailto=vantrop-test-mail.desktop\n");
    defaults.close();
    launch();

    ASSERT_TRUE(desktop.waitForTrayIcon(app->pid(), 15s));
    const std::optional<test::AccessibleObject> menu = test::openTrayMenu(desktop, events, app->pid());
    ASSERT_TRUE(menu);
    const std::optional<test::AccessibleObject> item =
        menu->find({QStringLiteral("menu item"), L::text(QStringLiteral("help.menu")),
                    test::AccessibleObject::Query::Name::contains});
    ASSERT_TRUE(item && item->enabled()) << menu->dump().toStdString();
    item->doDefaultAction();
    ASSERT_TRUE(desktop.waitForWindow(
        test::X11Desktop::Query::ofProcess(app->pid()).andTitle(L::text(QStringLiteral("help.title"))), 15s))
        << windowList();
    const std::optional<test::AccessibleObject> tree = test::AccessibleTree::waitForApplication(app->pid(), 10s);
    ASSERT_TRUE(tree);
    const std::optional<test::AccessibleObject> mail =
        tree->waitFor({QStringLiteral("push button"), L::text(QStringLiteral("help.email"))}, 10s);
    ASSERT_TRUE(mail) << dump();
    ASSERT_TRUE(mail->doDefaultAction());

    ASSERT_TRUE(test::spinUntil([&] { return !test::fileText(received).isEmpty(); }, 15s)) << appLog().toStdString();
    const QString link = QString::fromUtf8(test::fileText(received));
    EXPECT_TRUE(link.startsWith(QStringLiteral("mailto:"))) << link.toStdString();
    EXPECT_TRUE(link.contains(QStringLiteral("?subject=")) && link.contains(QStringLiteral("&body=")))
        << link.toStdString();
    EXPECT_LT(link.size(), 1000);
    const QString body = QUrl::fromPercentEncoding(link.toUtf8());
    EXPECT_TRUE(body.contains(QStringLiteral("reader@example.com"))) << body.toStdString();
    EXPECT_FALSE(body.contains(QStringLiteral("macOS"))) << body.toStdString();
    EXPECT_FALSE(body.contains(QStringLiteral("Correct-horse-42")));
    EXPECT_FALSE(showing(L::text(QStringLiteral("help.noMailApp")), 1s)) << "the mail went out; nothing was copied";
}

} // namespace
} // namespace vantrop
