#include "platform/journal/SystemLog.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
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
        m_bound = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~BoundSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool bound() const { return m_bound; }

private:
    int m_fd = -1;
    bool m_bound = false;
};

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
        log->send(SystemLogPriority::info, QStringLiteral("two\nlines"));
    }
    ::close(fds[1]);
    const QByteArray written = readAll(fds[0]);
    ::close(fds[0]);
    EXPECT_EQ(written, QByteArray("app.vantrop.Vantrop[core] error: session.load ApiError: \xc3\x9cnknown (500)\n"
                                  "app.vantrop.Vantrop[core] info: app.start\n"
                                  "app.vantrop.Vantrop[core] info: two\\nlines\n"));
}
