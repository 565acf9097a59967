/*
 * Checks where log entries go and what bytes arrive there, using real sockets, files and pipes
 * instead of mocks. A bound datagram socket plays the journal's part, and a pipe stands in for the
 * error stream. The journal case runs in a forked child that swaps in its own /run and sends what
 * it received back through a pipe. The parent alone makes the assertions on that report, because a
 * failure recorded in the child would be lost with it.
 */
#include "platform/journal/SystemLog.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vantrop::platform;

namespace {

// A listening datagram socket bound at a path, as journald's is.
class BoundSocket {
public:
    explicit BoundSocket(const QString& path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        qstrncpy(address.sun_path, native.constData(), sizeof(address.sun_path));
        // Binding creates the socket file at the path; the destructor closes the descriptor but
        // leaves that file to go with its directory or mount.
        m_bound = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~BoundSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool bound() const { return m_bound; }
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
    bool m_bound = false;
};

// Reads until end of file, which a pipe reaches only when every copy of its write end is closed,
// so callers close theirs first.
QByteArray readAll(int fd)
{
    QByteArray out;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof(buffer))) > 0)
        out.append(buffer, n);
    return out;
}

} // namespace

TEST(SystemLog, ChoosesJournalOnlyWhenItsSocketExists)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString socketPath = dir.filePath(QStringLiteral("socket"));
    BoundSocket socket(socketPath);
    ASSERT_TRUE(socket.bound());
    // An existing file that is no socket shows that existence alone does not select the journal.
    const QString plainFile = dir.filePath(QStringLiteral("plain"));
    QFile file(plainFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    EXPECT_EQ(chooseSystemLog(socketPath), SystemLogKind::journal);
    EXPECT_EQ(chooseSystemLog(plainFile), SystemLogKind::standardError);
    EXPECT_EQ(chooseSystemLog(dir.filePath(QStringLiteral("missing"))), SystemLogKind::standardError);
}

TEST(SystemLog, StreamLogWritesOneLinePerEntryWithItsPriority)
{
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    {
        auto log = makeStreamLog(QStringLiteral("app.vantrop.Vantrop"), QStringLiteral("core"), fds[1]);
        log->send(SystemLogPriority::error, QStringLiteral("session.load ApiError: Ünknown (500)"));
        log->send(SystemLogPriority::info, QStringLiteral("app.start"));
        // The newline must come out as a backslash and an n, or one entry would span two lines.
        log->send(SystemLogPriority::info, QStringLiteral("two\nlines"));
    }
    ::close(fds[1]);
    const QByteArray written = readAll(fds[0]);
    ::close(fds[0]);
    EXPECT_EQ(written, QByteArray("app.vantrop.Vantrop[core] error: session.load ApiError: \xc3\x9cnknown (500)\n"
                                  "app.vantrop.Vantrop[core] info: app.start\n"
                                  "app.vantrop.Vantrop[core] info: two\\nlines\n"));
}

// journald listens on a fixed path. In a child process with a mount namespace of its own, a private /run holds a
// socket at that path, so the journal sink's datagram can be read without touching the machine's journal.
TEST(SystemLog, JournalLogSendsItsFieldsToTheJournalSocket)
{
    int result[2];
    ASSERT_EQ(::pipe2(result, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Leaves through _exit so the child never returns into the test runner or runs the exit
        // handlers it inherited.
        const auto finish = [&](const QByteArray& text) {
            (void)!::write(result[1], text.constData(), size_t(text.size()));
            ::_exit(0);
        };
        // Order matters: the new namespace comes first, then private propagation, so that the
        // tmpfs over /run does not spread to the host's mounts.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", "/run", "tmpfs", 0, "mode=0755") != 0)
            finish("skip: no mount namespace (needs root)");
        ::mkdir("/run/systemd", 0755);
        ::mkdir("/run/systemd/journal", 0755);
        BoundSocket socket(QString::fromLatin1(journalSocketPath));
        if (!socket.bound())
            finish("fail: cannot bind the journal socket");
        if (chooseSystemLog() != SystemLogKind::journal)
            finish("fail: journal not chosen");
        makeJournalLog(QStringLiteral("app.vantrop.Vantrop"), QStringLiteral("core"))
            ->send(SystemLogPriority::error, QStringLiteral("settings.save Ünicode"));
        char datagram[4096];
        // The datagram is already queued once send returns, so a non-blocking read suffices and a
        // missing one cannot hang the child.
        const ssize_t n = ::recv(socket.fd(), datagram, sizeof(datagram), MSG_DONTWAIT);
        finish(n > 0 ? QByteArray(datagram, int(n)) : QByteArray("fail: nothing received"));
    }
    ::close(result[1]);
    const QByteArray report = readAll(result[0]);
    ::close(result[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (report.startsWith("skip:"))
        GTEST_SKIP() << report.constData();
    // Whole lines are compared, so field order is free; a "fail:" report matches none of them and
    // is printed with each failure.
    const QList<QByteArray> fields = report.split('\n');
    EXPECT_TRUE(fields.contains("MESSAGE=settings.save \xc3\x9cnicode")) << report.constData();
    EXPECT_TRUE(fields.contains("PRIORITY=3")) << report.constData();
    EXPECT_TRUE(fields.contains("SYSLOG_IDENTIFIER=app.vantrop.Vantrop")) << report.constData();
    EXPECT_TRUE(fields.contains("VANTROP_CATEGORY=core")) << report.constData();
}
