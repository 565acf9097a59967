// The real `vantrop` in the desktop session on a disk that fails it: a read-only data folder and a full one (mounted
// over the data folder; skipped where mounts cannot be made), a kill while a save waits for the server, and what
// killed writes left behind.
#include "CaptureSession.h"

#include "core/foundation/JSONParser.h"
#include "support/FolderMount.h"
#include "support/e2e/SessionNotifications.h"
#include "support/e2e/TrayMenu.h"

#include <QDateTime>
#include <QFileInfo>

#include <csignal>

using namespace vantrop;
using namespace vantrop::test;
using namespace std::chrono_literals;

namespace {

class DiskFaultsDesktopTest : public CaptureSessionTest {
protected:
    QString dataFolder() const { return home->dataHome() + QStringLiteral("/Vantrop"); }
    QString dataFile(const QString& name) const { return dataFolder() + QLatin1Char('/') + name; }

    // Clicks the tray menu's item of that text; false when the menu or the item does not show.
    bool clickTrayItem(const QString& text)
    {
        const std::optional<AccessibleObject> menu = openTrayMenu(desktop, events, app->pid());
        if (!menu)
            return false;
        const std::optional<AccessibleObject> item =
            menu->find({QStringLiteral("menu item"), text, AccessibleObject::Query::Name::contains});
        return item && item->doDefaultAction();
    }

    // Saves the selected word of the helper's line from the bubble.
    void saveFromTheBubble(DesktopHelper& helper, const QString& sentence, int start, int length)
    {
        prepare(helper, sentence, start, length);
        pressHotkey('1');
        ASSERT_TRUE(waitForBubble()) << appLog().toStdString();
        const std::optional<AccessibleObject> save = showing(L::text(QStringLiteral("action.saveToLibrary")), 10s);
        ASSERT_TRUE(save) << dump();
        ASSERT_TRUE(spinUntil([&] { return save->enabled(); }, 5s)) << dump();
        ASSERT_TRUE(save->doDefaultAction());
    }

    int savesOf(const QString& word)
    {
        int count = 0;
        for (const JSONValue& line : requests(QStringLiteral("/entries")))
            if (bodyText(line, "text") == word)
                ++count;
        return count;
    }

    AccessibleEvents events;
};

// Pausing and resuming from the tray saves the settings each time: on a read-only or full data folder the process
// keeps running, the change holds in memory (the menu offers the other state), and one notice names the folder.
TEST_F(DiskFaultsDesktopTest, ARefusingDataFolderNeverEndsTheProcessAndSaysOnceWhereTheSettingsStay)
{
    if (sessionTray() != TrayKind::xembed)
        GTEST_SKIP() << "the tray menu is opened from the XEmbed tray";
    if (!SessionNotifications::available())
        GTEST_SKIP() << "no notification daemon";
    struct Case {
        const char* name;
        FolderMount::Kind kind;
    };
    for (const Case& c :
         std::initializer_list<Case>{{"read-only", FolderMount::Kind::readOnly}, {"full", FolderMount::Kind::tmpfs}}) {
        SCOPED_TRACE(c.name);
        if (app)
            app->stop();
        home = std::make_shared<AppHome>();
        signIn();
        const QByteArray settings = fileText(dataFile(QStringLiteral("settings.json")));
        std::string why;
        const std::unique_ptr<FolderMount> mount = FolderMount::make(c.kind, dataFolder(), why, 128 * 1024);
        if (!mount)
            GTEST_SKIP() << why;
        if (c.kind == FolderMount::Kind::tmpfs) {
            QFile file(dataFile(QStringLiteral("settings.json")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(settings) == settings.size());
            file.close();
            ASSERT_TRUE(FolderMount::fill(dataFile(QStringLiteral("filler"))));
        }
        const qint64 before = SessionNotifications::newestId();
        launch();
        ASSERT_TRUE(desktop.waitForTrayIcon(app->pid(), 15s));

        ASSERT_TRUE(clickTrayItem(L::text(QStringLiteral("tray.pause"))));
        const auto aboutSettings = [&](const SessionNotifications::Entry& entry) {
            return entry.id > before && (entry.body + entry.summary).contains(dataFolder());
        };
        EXPECT_TRUE(SessionNotifications::waitFor(aboutSettings, 10s)) << "no notice names the folder\n"
                                                                       << appLog().toStdString();
        ASSERT_TRUE(app->running()) << app->standardError().toStdString();
        ASSERT_TRUE(clickTrayItem(L::text(QStringLiteral("tray.resume")))) << "the pause holds in memory";
        ASSERT_TRUE(spinUntil([&] { return appLog().count("WARN settings.save") >= 2; }, 10s))
            << appLog().toStdString();
        spinFor(1s);
        EXPECT_TRUE(app->running()) << app->standardError().toStdString();
        int notices = 0;
        for (const SessionNotifications::Entry& entry : SessionNotifications::history())
            notices += aboutSettings(entry) ? 1 : 0;
        EXPECT_EQ(notices, 1);
        EXPECT_EQ(fileText(dataFile(QStringLiteral("settings.json"))), settings);
        app->stop();
        app.reset();
    }
}

// The stand-in holds the save's request; the process is killed meanwhile. The next start sends the save, and once the
// server has it the queue's file lets it go.
TEST_F(DiskFaultsDesktopTest, ASaveUnderWayWhenTheProcessIsKilledArrivesAfterTheRestart)
{
    signIn();
    standIn.loadScript(JSONParser::parse(QByteArray(R"({"replies": {"POST /entries": {"hold": true}}})")));
    launch();
    DesktopHelper helper;
    const QString word = QStringLiteral("ticket");
    saveFromTheBubble(helper, QStringLiteral("a ticket for the train"), 2, 6);
    ASSERT_TRUE(standIn.waitForHeld(1, 10s)) << standIn.logText().toStdString();
    EXPECT_TRUE(fileText(dataFile(QStringLiteral("queue.json"))).contains("\"ticket\""));

    ASSERT_EQ(::kill(pid_t(app->pid()), SIGKILL), 0);
    app->stop();
    standIn.loadScript(JSONValue(JSONObject{}));
    standIn.release();

    // The killed run's log goes, so that the next start is waited for by its own lines.
    QDirIterator logs(home->stateHome(), {QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories);
    while (logs.hasNext())
        ASSERT_TRUE(QFile::remove(logs.next()));
    launch();
    EXPECT_TRUE(spinUntil([&] { return savesOf(word) == 2; }, 20s)) << standIn.logText().toStdString();
    EXPECT_TRUE(
        spinUntil([&] { return !fileText(dataFile(QStringLiteral("queue.json"))).contains("\"ticket\""); }, 10s))
        << fileText(dataFile(QStringLiteral("queue.json"))).toStdString();
}

// Temporary files that killed writes left beside each of our files go at the start once they are a minute old; a
// younger one may belong to a write still running and stays, and so do names that are not ours.
TEST_F(DiskFaultsDesktopTest, StaleTemporariesOfKilledWritesGoAtTheStart)
{
    signIn();
    const QString autostart = home->configHome() + QStringLiteral("/autostart");
    ASSERT_TRUE(QDir().mkpath(autostart));
    struct Case {
        QString path;
        bool old;
        bool kept;
    };
    const std::vector<Case> cases{
        {dataFile(QStringLiteral("settings.json.tmp-a1B2c3")), true, false},
        {dataFile(QStringLiteral("settings.json.tmp-new123")), false, true},
        {dataFile(QStringLiteral("queue.json.tmp-a1B2c3")), true, false},
        {dataFile(QStringLiteral("recent.json.tmp-a1B2c3")), true, false},
        {dataFile(QStringLiteral("signed-out-local.json.tmp-a1B2c3")), true, false},
        {autostart + QStringLiteral("/app.vantrop.Vantrop.desktop.tmp-a1B2c3"), true, false},
        {autostart + QStringLiteral("/other.desktop.tmp-a1B2c3"), true, true},
    };
    for (const Case& c : cases) {
        QFile file(c.path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.path.toStdString();
        file.write("{\"half");
        ASSERT_TRUE(file.flush()); // a later flush would make the file new again
        if (c.old) {
            ASSERT_TRUE(
                file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-120), QFileDevice::FileModificationTime));
        }
    }
    launch();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(QFileInfo::exists(c.path), c.kept);
    }
}

} // namespace
