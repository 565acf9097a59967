// The real `vantrop` executable in the desktop session, against the API stand-in.
#include "core/foundation/L.h"
#include "support/StandIn.h"
#include "support/e2e/AccessibleTree.h"
#include "support/e2e/AppProcess.h"
#include "support/e2e/StatusNotifierHost.h"
#include "support/e2e/TrayMenu.h"
#include "support/e2e/X11Desktop.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace vantrop;
using namespace std::chrono_literals;

namespace {

const QString vantropProgram = QStringLiteral(VANTROP_APP_PATH);

// A file that cannot be opened reads as empty, so callers polling for a file or checking its text
// need no separate test for its existence.
QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every log line the application wrote under its state folder.
QByteArray applicationLog(const test::AppHome& home)
{
    QByteArray all;
    // The iterator promises no order among files, so callers may only search or count lines in the
    // result, not rely on which comes first. Launches that share a home share this text too.
    QDirIterator it(home.stateHome(), {QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        all += fileText(it.next());
    return all;
}

// The first entry of a menu (depth first) whose text is the title, or the title followed by its key after a tab.
const test::StatusNotifierHost::MenuEntry* entryTitled(const test::StatusNotifierHost::MenuEntry& menu,
                                                       const QString& title)
{
    const QString text = menu.text();
    // The tab keeps longer titles out: for "Quit", the entry "Quit\tCtrl+Q" matches and "Quit all"
    // does not.
    if (text == title || text.startsWith(title + QLatin1Char('\t')))
        return &menu;
    // The result points into the menu passed in, so the caller has to keep that menu alive while
    // it uses the entry.
    for (const test::StatusNotifierHost::MenuEntry& child : menu.children)
        if (const test::StatusNotifierHost::MenuEntry* found = entryTitled(child, title))
            return found;
    return nullptr;
}

// One launch of vantrop against a stand-in, in its own folders.
struct Launch {
    explicit Launch(const test::StandIn& standIn, QStringList arguments = {},
                    std::shared_ptr<test::AppHome> home = std::make_shared<test::AppHome>())
        : app(vantropProgram, std::move(arguments), std::move(home))
    {
        // Set before start, which the tests call themselves; until then a test can still override
        // this address or add variables.
        app.setEnvironment(QStringLiteral("VANTROP_API_URL"), standIn.baseURL().toString());
    }

    test::AppProcess app;
};

// Each case runs the program once with --smoke and reads three results: the single line on
// standard output, the picture file and the log. A refused address or an unwritable picture folder
// must not change the exit code or the panel's result, only the server field, the log and the
// missing picture.
TEST(VantropSmoke, PrintsOneLineNamingTheServerInUseBothMonitorsAndThePanel)
{
    test::StandIn standIn;
    enum class Picture { none, newFolder, unwritable };
    struct Case {
        const char* name;
        std::optional<QString> apiURL; // nullopt: the stand-in's
        const char* server;
        bool refusedInLog;
        Picture picture;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"development server, picture into a new folder", std::nullopt, "server=local", false, Picture::newFolder},
             {"no development server, no picture asked for", QString(), "server=prod", false, Picture::none},
             {"not a loopback address, picture folder unwritable", QStringLiteral("http://192.0.2.7:80"), "server=prod",
              true, Picture::unwritable},
         }) {
        SCOPED_TRACE(c.name);
        Launch launch(standIn, {QStringLiteral("--smoke")});
        if (c.apiURL)
            launch.app.setEnvironment(QStringLiteral("VANTROP_API_URL"), c.apiURL->isEmpty() ? QString() : *c.apiURL);
        const QString home = launch.app.home()->home();
        QString pictureFolder;
        if (c.picture == Picture::newFolder)
            pictureFolder = home + QStringLiteral("/shots/smoke");
        if (c.picture == Picture::unwritable) {
            // A regular file used as a parent folder blocks creation for root as well, whom
            // permission bits would not stop.
            QFile blocker(home + QStringLiteral("/blocker"));
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
            pictureFolder = blocker.fileName() + QStringLiteral("/smoke");
        }
        if (!pictureFolder.isEmpty())
            launch.app.setEnvironment(QStringLiteral("VANTROP_SMOKE_DIR"), pictureFolder);
        launch.app.start();
        ASSERT_EQ(launch.app.waitForExit(40s), 0) << launch.app.standardError().toStdString();
        // Trimming drops the final newline, which would otherwise count as a second, empty line.
        // Empty output still splits into one empty item and is caught by the prefix check below.
        const QList<QByteArray> lines = launch.app.standardOutput().trimmed().split('\n');
        ASSERT_EQ(lines.size(), 1);
        const QByteArray& line = lines.first();
        EXPECT_TRUE(line.startsWith("smoke.ok hotkey=ok spellcheck=ok session=no ")) << line.toStdString();
        // The spaces on both sides make this match a whole field, so a longer value that merely
        // begins with the expected one fails.
        EXPECT_TRUE(line.contains(QByteArray(" ") + c.server + " ")) << line.toStdString();
        EXPECT_TRUE(line.contains(" screenRecording=granted ")) << line.toStdString();
        EXPECT_TRUE(line.contains(" screens=1920x1080@1,1920x1080@1 ")) << line.toStdString();
        // The installed page loaded through its scheme, asked for the translation and drew its panel.
        const qsizetype panel = line.indexOf(" panel=ok requests=");
        ASSERT_GE(panel, 0) << line.toStdString();
        // 19 is the length of " panel=ok requests=", so the text after it is the comma-separated
        // list; change both together. The list runs to the end of the line, so a field added after
        // it would stick to the last request. For "requests=a,qz:translate" the items are "a" and
        // "qz:translate".
        const QList<QByteArray> requests = line.mid(panel + 19).split(',');
        EXPECT_TRUE(requests.contains("qz:translate")) << line.toStdString();
        const QString picture = pictureFolder + QStringLiteral("/panel-smoke.png");
        if (c.picture == Picture::newFolder) {
            const QImage image(picture);
            EXPECT_FALSE(image.isNull()) << picture.toStdString();
            EXPECT_GE(image.width(), 440);
        } else if (c.picture == Picture::unwritable) {
            EXPECT_FALSE(QFile::exists(picture));
        }
        const QByteArray log = applicationLog(*launch.app.home());
        // Compared with the flag rather than only expected, so the cases without a refused address
        // also prove that no such error is logged.
        EXPECT_EQ(log.contains("ERROR app.server"), c.refusedInLog);
        EXPECT_FALSE(log.contains("192.0.2.7")) << "the refused address is not logged";
        // As root (containers, live systems) the program itself starts the engine without its sandbox, and says so
        // once.
        EXPECT_EQ(log.count("WARN panel.engine running as root"), geteuid() == 0 ? 1 : 0) << log.toStdString();
    }
}

// The web engine, Tesseract and the media player come in modules beside the program, opened when first needed. A
// program whose modules are missing still starts and reports the panel missing rather than failing.
TEST(VantropSmoke, WithoutItsModulesThePanelIsMissingAndTheSelfTestEnds)
{
    test::StandIn standIn;
    // A hard link of the program in a folder of its own (the same file system), with no lib/vantrop beside it.
    const QFileInfo program(vantropProgram);
    // Placed next to the program's own folder because a hard link cannot cross file systems, which
    // the system's temporary folder might require. The X's become a unique name, and the folder is
    // removed when the test ends.
    QTemporaryDir folder(program.absolutePath() + QStringLiteral("/../no-modules-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("bin")));
    const QString linked = folder.path() + QStringLiteral("/bin/vantrop");
    // A hard link is a full name of its own; a symbolic link could be resolved back to the
    // original folder, where the modules are.
    ASSERT_EQ(::link(QFile::encodeName(program.absoluteFilePath()).constData(), QFile::encodeName(linked).constData()),
              0);
    // Built directly instead of through Launch, which always starts the program from its usual
    // path.
    test::AppProcess app(linked, {QStringLiteral("--smoke")});
    app.setEnvironment(QStringLiteral("VANTROP_API_URL"), standIn.baseURL().toString());
    // The page is there; only the engine's module is not.
    app.setEnvironment(QStringLiteral("VANTROP_PANEL_DIR"),
                       program.absolutePath() + QStringLiteral("/../share/vantrop/panel"));
    app.start();
    ASSERT_EQ(app.waitForExit(40s), 0) << app.standardError().toStdString();
    const QByteArray line = app.standardOutput().trimmed();
    EXPECT_TRUE(line.startsWith("smoke.ok hotkey=ok spellcheck=ok ")) << line.toStdString();
    // The line ends here, with no requests list after the panel field as there is when the panel
    // loads.
    EXPECT_TRUE(line.endsWith(" panel=missing")) << line.toStdString();
    EXPECT_TRUE(applicationLog(*app.home()).contains("panel.engine")) << "the loader's reason is logged";
}

TEST(VantropStart, AnUncreatableDataFolderEndsTheStartWithTheMessage)
{
    test::StandIn standIn;
    Launch launch(standIn);
    // A file where the data folder's parent should be.
    const QString blocked = launch.app.home()->home() + QStringLiteral("/blocked");
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The variable names a file, so no folder can be made beneath it and the start has to fail,
    // for root too.
    launch.app.setEnvironment(QStringLiteral("XDG_DATA_HOME"), blocked);
    launch.app.start();
    EXPECT_EQ(launch.app.waitForExit(20s), 1);
    // The message is expected on standard output, not on standard error.
    EXPECT_TRUE(launch.app.standardOutput().startsWith("Vantrop: cannot create the data folder: "))
        << launch.app.standardOutput().toStdString();
    EXPECT_TRUE(standIn.logLines().isEmpty()) << "nothing was asked of the server";
}

TEST(VantropStart, FirstRunRegistersTheLoginItemAndASecondLaunchHandsOver)
{
    test::StandIn standIn;
    Launch first(standIn);
    first.app.start();
    const QString entry = first.app.home()->configHome() + QStringLiteral("/autostart/app.vantrop.Vantrop.desktop");
    // Waits up to 5 s (100 times 50 ms). Running out of time is not reported here; the text is
    // then empty and the checks below fail.
    for (int i = 0; i < 100 && !QFile::exists(entry); ++i)
        std::this_thread::sleep_for(50ms);
    const QByteArray text = fileText(entry);
    EXPECT_TRUE(text.contains("Exec=")) << text.toStdString();
    EXPECT_TRUE(text.contains("--login-item")) << text.toStdString();

    // Given the first launch's home, so both processes see the same folders; the second must exit
    // with 0 while the first keeps running.
    Launch second(standIn, {}, first.app.home());
    second.app.start();
    EXPECT_EQ(second.app.waitForExit(15s), 0) << second.app.standardError().toStdString();
    EXPECT_TRUE(first.app.running()) << first.app.standardError().toStdString();

    // The end of the session (SIGTERM) quits as the menu's Quit does.
    first.app.stop();
    EXPECT_TRUE(applicationLog(*first.app.home()).contains("INFO app.exit"));
}

TEST(VantropTray, MenuShowsTheSignedOutAccountAndQuits)
{
    test::StandIn standIn;
    test::AccessibleEvents events;
    Launch launch(standIn);
    launch.app.start();
    const QString signIn = L::text(QStringLiteral("account.login"));
    const QString quit = L::text(QStringLiteral("tray.exit"));
    // Each kind of tray needs its own way to reach the menu, but both branches end by choosing
    // Quit and meet at the exit checks below.
    switch (test::sessionTray()) {
    case test::TrayKind::xembed: {
        test::X11Desktop desktop;
        ASSERT_TRUE(desktop.waitForTrayIcon(launch.app.pid(), 15s));
        const std::optional<test::AccessibleObject> menu = test::openTrayMenu(desktop, events, launch.app.pid());
        ASSERT_TRUE(menu);
        EXPECT_TRUE(menu->find({QStringLiteral("menu item"), signIn})) << menu->dump().toStdString();
        // The entry shows its key after the title.
        const std::optional<test::AccessibleObject> item =
            menu->find({QStringLiteral("menu item"), quit, test::AccessibleObject::Query::Name::contains});
        ASSERT_TRUE(item) << menu->dump().toStdString();
        // A real pointer click at the middle of the entry, so the menu must still be open on the
        // screen at this point.
        desktop.click(item->extents().center());
        break;
    }
    case test::TrayKind::statusNotifier: {
        test::StatusNotifierHost host;
        const std::optional<test::StatusNotifierHost::Item> item = host.waitForItem(launch.app.pid(), 15s);
        ASSERT_TRUE(item);
        // Kept as a local because entry, found below, points into it and is still used for the
        // click.
        const test::StatusNotifierHost::MenuEntry menu = host.menu(*item);
        EXPECT_TRUE(entryTitled(menu, signIn)) << menu.texts().join(u'|').toStdString();
        const test::StatusNotifierHost::MenuEntry* entry = entryTitled(menu, quit);
        ASSERT_TRUE(entry) << menu.texts().join(u'|').toStdString();
        ASSERT_TRUE(host.click(*item, *entry));
        break;
    }
    case test::TrayKind::none:
        // Skipping returns from the test at once, so the exit checks after the switch do not run
        // for a program nobody told to quit.
        GTEST_SKIP() << "no tray in this session";
    }
    EXPECT_EQ(launch.app.waitForExit(15s), 0);
    EXPECT_TRUE(applicationLog(*launch.app.home()).contains("INFO app.exit"));
}

} // namespace
