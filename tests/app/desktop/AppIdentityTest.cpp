// Application names from .desktop files, versions from X-AppVersion or the executable's Debian package, and the
// per-process cache that forgets a process once its windows are gone.
#include "app/desktop/AppIdentity.h"
#include "core/foundation/L.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>

namespace vantrop {
namespace {

// Creates missing parent folders, which "sub/writer.desktop" needs. The file is closed when the
// function returns, so its content is on disk before a test reads it. A failed ASSERT leaves only
// this helper, not the test that called it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class AppIdentityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(system.isValid());
        const QString apps = home.path() + QStringLiteral("/applications/");
        const QString systemApps = system.path() + QStringLiteral("/applications/");
        // Answers to "mousepad" through StartupWMClass although the file is called editor, and so
        // competes with the system's mousepad.desktop, which matches by file name.
        writeFile(apps + QStringLiteral("editor.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Text Editor\nName[de]=Texteditor\n"
                  "StartupWMClass=Mousepad\nX-AppVersion=0.6.1\n");
        writeFile(systemApps + QStringLiteral("mousepad.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Shadowed by the user's file\n");
        // The second group also has a Name. Reading past the main group would yield "New" instead
        // of "Notes".
        writeFile(systemApps + QStringLiteral("org.example.Notes.desktop"),
                  "# comment\n[Desktop Entry]\nType=Application\nName=Notes\n\n[Desktop Action New]\nName=New\n");
        writeFile(systemApps + QStringLiteral("sub/writer.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Writer\nX-AppVersion=7.4\n");
        // This entry and the link below must be skipped: the application "hidden" keeps its own
        // name "Hidden" rather than becoming "Gone".
        writeFile(systemApps + QStringLiteral("hidden.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n");
        writeFile(systemApps + QStringLiteral("link.desktop"), "[Desktop Entry]\nType=Link\nName=A link\n");
    }

    // The lambdas read the fixture's members at each call, so a test can change executables or
    // alive halfway and an existing AppIdentities sees it.
    AppIdentities::Hooks hooks()
    {
        AppIdentities::Hooks h;
        // The order is the precedence: the home folder comes first, so its entry wins over the
        // system's.
        h.dataDirs = [this] { return QStringList{home.path(), system.path()}; };
        h.executable = [this](qint64 pid) {
            return executables.contains(pid) ? std::optional(executables[pid]) : std::nullopt;
        };
        h.packageVersion = [this](const QString& path) {
            packageQueries.append(path);
            return path == QLatin1String("/usr/bin/frob") ? std::optional(QStringLiteral("2.0-1")) : std::nullopt;
        };
        // A window counts as alive only together with its process id, so a window number reused by
        // another process does not keep the old one cached.
        h.windowAlive = [this](quint32 window, qint64 pid) { return alive.contains({window, pid}); };
        return h;
    }

    QTemporaryDir home;
    QTemporaryDir system;
    QMap<qint64, QString> executables;
    // Appended without a lock, which suits queries on the test's own thread. The test with
    // background queries installs its own hook instead.
    QStringList packageQueries;
    std::set<std::pair<quint32, qint64>> alive;
};

TEST_F(AppIdentityTest, NamesAndVersionsFromDesktopFilesAndPackages)
{
    // Process 30 alone has an executable, so in the other cases a version can only come from
    // X-AppVersion; Notes has none and gets no version.
    executables[30] = QStringLiteral("/usr/bin/frob");
    struct Case {
        const char* name;
        // Filled in the order name, identity, process id, window.
        platform::RunningApplication app;
        AppIdentity identity;
    };
    const std::vector<Case> cases{
        {"StartupWMClass, case-insensitive, first data dir wins",
         {QStringLiteral("mousepad"), QStringLiteral("mousepad"), 10, 1},
         {QStringLiteral("mousepad"), QStringLiteral("Text Editor"), QStringLiteral("0.6.1")}},
        {"file name's last reverse-DNS part",
         {QStringLiteral("Notes"), QStringLiteral("notes"), 11, 2},
         {QStringLiteral("notes"), QStringLiteral("Notes"), std::nullopt}},
        {"file in a subfolder",
         {QStringLiteral("Writer"), QStringLiteral("writer"), 12, 3},
         {QStringLiteral("writer"), QStringLiteral("Writer"), QStringLiteral("7.4")}},
        {"hidden entries and links do not count",
         {QStringLiteral("Hidden"), QStringLiteral("hidden"), 13, 4},
         {QStringLiteral("hidden"), QStringLiteral("Hidden"), std::nullopt}},
        {"no desktop file: the class, the package version",
         {QStringLiteral("Frob"), QStringLiteral("frob"), 30, 5},
         {QStringLiteral("frob"), QStringLiteral("Frob"), QStringLiteral("2.0-1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object per case keeps cached answers from one case out of the next.
        AppIdentities identities(hooks());
        EXPECT_EQ(identities.identify(c.app), c.identity);
    }
    AppIdentities identities(hooks());
    // A window with an empty identity gives no result, even though it has a name.
    EXPECT_EQ(identities.identify({QStringLiteral("X"), QString(), 1, 1}), std::nullopt);
}

TEST_F(AppIdentityTest, ForgetsAProcessOnceItsWindowsAreGone)
{
    AppIdentities identities(hooks());
    executables[40] = QStringLiteral("/usr/bin/frob");
    const platform::RunningApplication frob{QStringLiteral("Frob"), QStringLiteral("frob"), 40, 100};
    alive = {{100, 40}, {101, 40}};
    ASSERT_EQ(identities.identify(frob)->version, QStringLiteral("2.0-1"));
    // The same process shows a second window. It must be remembered too, or the prune after window
    // 100 closes would drop process 40 while 101 is still open.
    identities.identify({frob.name, frob.identity, 40, 101});
    EXPECT_EQ(identities.cachedProcesses(), std::set<qint64>{40});
    EXPECT_EQ(packageQueries.size(), 1) << "the cached version is reused";

    alive = {{101, 40}}; // one window left
    identities.prune();
    EXPECT_EQ(identities.cachedProcesses(), std::set<qint64>{40});

    // The process ended and its id came back for another program: the old version must not be read.
    alive.clear();
    identities.prune();
    EXPECT_TRUE(identities.cachedProcesses().empty());
    // The fake knows no package for this path, so a version of "2.0-1" below could only come from
    // the forgotten entry.
    executables[40] = QStringLiteral("/usr/bin/other");
    alive = {{200, 40}};
    EXPECT_EQ(identities.identify({frob.name, frob.identity, 40, 200})->version, std::nullopt);
}

// The cache is kept per process, but one process can show windows of different applications. The
// answer stored for writer must not be given to notes just because both run as 50.
TEST_F(AppIdentityTest, AnotherIdentityUnderTheSameProcessIsLookedUpAgain)
{
    AppIdentities identities(hooks());
    alive = {{1, 50}, {2, 50}};
    EXPECT_EQ(identities.identify({QStringLiteral("Writer"), QStringLiteral("writer"), 50, 1})->name,
              QStringLiteral("Writer"));
    EXPECT_EQ(identities.identify({QStringLiteral("Notes"), QStringLiteral("notes"), 50, 2})->name,
              QStringLiteral("Notes"));
}

// In the background the package query runs off the main thread: the first answer is pending, a later one has the
// version; a process forgotten meanwhile never takes a stale answer, and an object destroyed mid-query is safe.
TEST_F(AppIdentityTest, VersionsLookedUpInTheBackground)
{
    // Guards onMainThread, since several queries can run at once on different threads. The release
    // flag is atomic because this thread sets it while the workers poll it.
    std::mutex mutex;
    std::vector<bool> onMainThread;
    std::atomic<bool> release{false};
    QThread* const mainThread = QThread::currentThread();
    AppIdentities::Hooks h = hooks();
    h.versionsInBackground = true;
    // Captures this test's locals by reference, so every query must have finished before the
    // function returns; the wait on the thread pool near the end sees to that.
    h.packageVersion = [&](const QString& path) {
        {
            std::lock_guard lock(mutex);
            onMainThread.push_back(QThread::currentThread() == mainThread);
        }
        // Holds each query until the test lets go, so the first answer is certain to be pending
        // and the process can be swapped while its query still runs.
        while (!release)
            QThread::msleep(2);
        return path == QLatin1String("/usr/bin/frob") ? std::optional(QStringLiteral("2.0-1")) : std::nullopt;
    };
    executables[40] = QStringLiteral("/usr/bin/frob");
    executables[41] = QStringLiteral("/usr/bin/frob");
    alive = {{100, 40}, {101, 41}};
    const platform::RunningApplication frob{QStringLiteral("Frob"), QStringLiteral("frob"), 40, 100};
    {
        AppIdentities identities(h);
        const std::optional<AppIdentity> first = identities.identify(frob);
        ASSERT_TRUE(first);
        EXPECT_TRUE(first->versionPending);
        EXPECT_EQ(first->version, std::nullopt);
        EXPECT_EQ(first->name, QStringLiteral("Frob"));

        // Process 41 ends before its answer arrives; its id comes back for another program.
        identities.identify({frob.name, frob.identity, 41, 101});
        alive = {{100, 40}};
        identities.prune();
        // The query for the old process 41 is still held and will answer "2.0-1", while the new
        // program has no package version. A mix-up would therefore show.
        executables[41] = QStringLiteral("/usr/bin/other");
        alive = {{100, 40}, {102, 41}};
        release = true;
        // qWaitFor keeps the event loop running while it polls, so results from the workers can be
        // taken in on this thread.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !identities.identify(frob)->versionPending; }));
        EXPECT_EQ(identities.identify(frob)->version, QStringLiteral("2.0-1"));
        // The first call here starts a query of its own for the new program, because the prune
        // removed what was known about 41.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return !identities.identify({frob.name, frob.identity, 41, 102})->versionPending;
        }));
        EXPECT_EQ(identities.identify({frob.name, frob.identity, 41, 102})->version, std::nullopt)
            << "the first program's answer went to the program that took over its id";
    }
    {
        // Holds the next query again. The new object has an empty cache, so identify() must ask
        // once more, and a destructor that waited for the answer would hang.
        release = false;
        AppIdentities identities(h);
        identities.identify(frob);
    } // destroyed while its query still runs
    release = true;
    // First lets the held query end, then delivers whatever it queued for the object that no
    // longer exists.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    std::lock_guard lock(mutex);
    EXPECT_EQ(std::count(onMainThread.begin(), onMainThread.end(), true), 0);
    // Four queries: process 40, the old 41 and the new 41 from the first object, then 40 again
    // from the second. The repeated identify() calls while polling add none.
    EXPECT_EQ(onMainThread.size(), 4u);
}

// The real /proc and dpkg: a process started from a packaged executable reads that package's version.
TEST(AppIdentityPackages, VersionOfTheExecutablesDebianPackage)
{
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    if (QStandardPaths::findExecutable(QStringLiteral("dpkg-query")).isEmpty() || sleep.isEmpty())
        GTEST_SKIP() << "no dpkg on this system";
    QProcess query;
    // On Debian systems sleep belongs to coreutils, so this gives the expected version
    // independently of the code under test.
    query.start(QStringLiteral("dpkg-query"),
                {QStringLiteral("-W"), QStringLiteral("-f=${Version}"), QStringLiteral("coreutils")});
    ASSERT_TRUE(query.waitForFinished(5000));
    const QString expected = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
    ASSERT_FALSE(expected.isEmpty());

    QProcess child;
    // Thirty seconds keep the process alive while its executable is looked up; it is killed as
    // soon as the answer is in.
    child.start(sleep, {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted(5000));
    // The empty hooks leave the lookup of executable and package to the real system, and without
    // data folders the version cannot come from a .desktop file.
    AppIdentities identities({[] { return QStringList(); }, {}, {}, {}});
    const auto identity = identities.identify({QStringLiteral("Sleep"), QStringLiteral("sleep"), child.processId(), 9});
    child.kill();
    child.waitForFinished(5000);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->version, expected);

    // A file no package owns has no version.
    QTemporaryDir dir;
    // The executable hook names a fresh temporary folder, which belongs to no package, while the
    // package query stays real.
    AppIdentities unowned({[] { return QStringList(); }, {}, [&](qint64) { return std::optional(dir.path()); }, {}});
    EXPECT_EQ(unowned.identify({QStringLiteral("X"), QStringLiteral("x"), 1, 1})->version, std::nullopt);
}

} // namespace
} // namespace vantrop

namespace vantrop {
namespace {

// Only the language part counts, and in any case: "zh-Hans" is labelled as zh and "JA" as ja. A
// language without a label of its own gets the general fallback.
TEST(NativeLanguageLabel, NamesTheLanguageOrFallsBack)
{
    struct Case {
        const char* name;
        QString stored;
        QString label;
    };
    const std::vector<Case> cases{
        {"a region tag", QStringLiteral("zh-Hans"), L::text(QStringLiteral("lang.input.zh"))},
        {"upper case", QStringLiteral("JA"), L::text(QStringLiteral("lang.input.ja"))},
        {"a language without a label", QStringLiteral("xx-YY"),
         L::text(QStringLiteral("writeBox.auto.nativeFallback"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nativeLanguageLabel(c.stored), c.label);
    }
    // If the lookup merely gave back the key, both sides of the third case would still agree. This
    // check makes sure the fallback has a real text.
    EXPECT_NE(L::text(QStringLiteral("writeBox.auto.nativeFallback")), QStringLiteral("writeBox.auto.nativeFallback"));
}

} // namespace
} // namespace vantrop
