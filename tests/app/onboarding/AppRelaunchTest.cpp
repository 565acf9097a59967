// The relaunch: the new instance started with the old one's process id, the old one quitting only when it started,
// and the new one waiting for the old one to end (real processes).
#include "app/onboarding/AppRelaunch.h"
#include "core/foundation/UserDefaults.h"
#include "platform/session/Relaunch.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace vantrop {
namespace {

// The start callback reads the flag itself, which pins the order: relaunchApp sets the flag, then
// starts the new instance, then quits only if the start returned true. The start result is also
// what relaunchApp returns.
TEST(AppRelaunchTest, QuitsOnlyWhenTheNewInstanceStarted)
{
    struct Case {
        const char* name;
        bool starts;
    };
    for (const Case& c : {Case{"started", true}, Case{"did not start", false}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // Each case has its own settings file, so a flag written in the first case cannot satisfy
        // the check in the second.
        UserDefaults defaults(dir.filePath(u"flags.conf"_qs));
        bool flagBeforeStart = false;
        int quits = 0;
        const bool result = relaunchApp(defaults, {[&] {
                                                       flagBeforeStart =
                                                           defaults.boolValue(u"announceScreenshotReady"_qs);
                                                       return c.starts;
                                                   },
                                                   [&] { ++quits; }});
        EXPECT_EQ(result, c.starts);
        EXPECT_TRUE(flagBeforeStart);
        EXPECT_EQ(quits, c.starts ? 1 : 0);
    }
}

// Polls until the text ends in a newline, because the shell's redirection creates the file before
// anything is in it and an early read would find it empty. After 5 seconds it returns an empty
// string, which fails the caller's comparison.
QString waitForFile(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QString text = QString::fromUtf8(file.readAll());
            if (text.endsWith(u'\n'))
                return text;
        }
        QThread::msleep(20);
    }
    return {};
}

TEST(AppRelaunchTest, NewInstanceGetsTheArgumentsAndTheOldProcessId)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(u"arguments"_qs);
    // The child writes the arguments it received, one a line; an earlier --after-pid is not passed on.
    const QStringList arguments{u"-c"_qs, u"printf '%s\\n' \"$@\" > \"$0\""_qs, out, u"--after-pid=5"_qs,
                                u"--login-item"_qs};
    // With sh -c the argument after the script becomes $0 and the rest become "$@". So out is the
    // file written to, and the listed arguments are --login-item and the --after-pid=4242 that
    // startNewInstance adds at the end.
    ASSERT_TRUE(platform::startNewInstance(u"/bin/sh"_qs, arguments, 4242));
    EXPECT_EQ(waitForFile(out), u"--login-item\n--after-pid=4242\n"_qs);

    EXPECT_FALSE(platform::startNewInstance(dir.filePath(u"missing-program"_qs), {}, 1));
}

TEST(AppRelaunchTest, WaitsForThePredecessorToEnd)
{
    QProcess old;
    old.start(u"sleep"_qs, {u"0.4"_qs});
    ASSERT_TRUE(old.waitForStarted());
    QElapsedTimer timer;
    timer.start();
    const QStringList kept =
        platform::waitForPredecessor({u"--login-item"_qs, platform::afterPidArgument(old.processId())}, 10s);
    const qint64 waited = timer.elapsed();
    EXPECT_EQ(kept, QStringList{u"--login-item"_qs});
    // The process sleeps for 400 ms, but the timer starts only after waitForStarted, so the lower
    // bound allows 100 ms for that gap. The upper bound is below the 10 s limit, so a wait that
    // ran into the limit would fail.
    EXPECT_GE(waited, 300);
    EXPECT_LT(waited, 5000);
    old.waitForFinished();
}

TEST(AppRelaunchTest, WaitIsBoundedAndSkippedWithoutAProcess)
{
    struct Case {
        const char* name;
        QStringList arguments;
        bool alive;
        QStringList kept;
        qint64 atLeastMs;
        qint64 belowMs;
    };
    // The limit passed below is 200 ms: a ceiling of 100 shows that no full wait took place, and a
    // floor of 180 leaves a little slack in the timing. The --after-pid argument is missing from
    // the kept list in every case, even when its id cannot be read.
    const Case cases[] = {
        {"no argument: no wait", {u"--onboarding"_qs}, true, {u"--onboarding"_qs}, 0, 100},
        {"a process that never ends: the limit", {u"--after-pid=99"_qs}, true, {}, 180, 2000},
        {"an ended process: no wait", {u"--after-pid=99"_qs, u"x"_qs}, false, {u"x"_qs}, 0, 100},
        {"a malformed id: dropped, no wait", {u"--after-pid=abc"_qs}, true, {}, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer timer;
        timer.start();
        const QStringList kept =
            platform::waitForPredecessor(c.arguments, 200ms, [&](qint64 pid) { return pid == 99 && c.alive; });
        const qint64 waited = timer.elapsed();
        EXPECT_EQ(kept, c.kept);
        EXPECT_GE(waited, c.atLeastMs);
        EXPECT_LT(waited, c.belowMs);
    }
}

TEST(AppRelaunchTest, ZombieCountsAsEnded)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit so that it does not run the test process's exit handlers or
    // flush its copied output buffers.
    if (child == 0)
        _exit(0);
    // Not reaped yet: the process has ended but still exists.
    QElapsedTimer timer;
    timer.start();
    while (platform::processAlive(child) && timer.elapsed() < 5000)
        QThread::msleep(10);
    EXPECT_FALSE(platform::processAlive(child));
    // Signal 0 delivers nothing and only checks that the process id exists. Success here shows
    // that processAlive answered false because of the zombie state, not because the id was gone.
    EXPECT_EQ(::kill(child, 0), 0);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_FALSE(platform::processAlive(child));
    EXPECT_TRUE(platform::processAlive(getpid()));
}

} // namespace
} // namespace vantrop
