/*
 * Sends log text to journald or, as single lines, to a file descriptor. makeSystemLog tests the
 * socket path once and builds the matching sink, which keeps that choice for its life. Both sinks
 * encode their names to UTF-8 when built and only read them in send, so no lock is needed for
 * them.
 */
#include "platform/journal/SystemLog.h"

#include "platform/posix/WriteAll.h"

#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>

#include <QFile>

#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

namespace vantrop::platform {
namespace {

class JournalLog final : public SystemLog {
public:
    JournalLog(const QString& subsystem, const QString& category)
        : m_subsystem(subsystem.toUtf8()), m_category(category.toUtf8())
    {}

    void send(SystemLogPriority priority, const QString& text) override
    {
        const QByteArray message = text.toUtf8();
        const int level = priority == SystemLogPriority::error ? LOG_ERR : LOG_INFO;
        // The text is a %s argument, so a percent sign in it is not read as a format. The list
        // must end in nullptr. The result is dropped, which keeps failures from the caller.
        sd_journal_send("MESSAGE=%s", message.constData(), "PRIORITY=%d", level, "SYSLOG_IDENTIFIER=%s",
                        m_subsystem.constData(), "VANTROP_CATEGORY=%s", m_category.constData(), nullptr);
    }

private:
    QByteArray m_subsystem;
    QByteArray m_category;
};

class StreamLog final : public SystemLog {
public:
    StreamLog(const QString& subsystem, const QString& category, int fd)
        : m_prefix((subsystem + QLatin1Char('[') + category + QLatin1String("] ")).toUtf8()), m_fd(fd)
    {}

    void send(SystemLogPriority priority, const QString& text) override
    {
        // One write per line so that lines from different threads do not interleave.
        QByteArray line = m_prefix;
        line += priority == SystemLogPriority::error ? "error: " : "info: ";
        QByteArray body = text.toUtf8();
        // Line breaks become visible escapes: "a", newline, "b" gives a\nb on one line, so one
        // message cannot look like two.
        body.replace('\r', "\\r").replace('\n', "\\n");
        line += body;
        line += '\n';
        writeAll(m_fd, line);
    }

private:
    QByteArray m_prefix;
    // Borrowed: the sink does not close it, so it must stay open while the sink is used.
    int m_fd;
};

} // namespace

SystemLogKind chooseSystemLog(const QString& socketPath)
{
    struct stat info {};
    // A failed stat, or something other than a socket at the path, selects standard error.
    if (::stat(QFile::encodeName(socketPath).constData(), &info) == 0 && S_ISSOCK(info.st_mode))
        return SystemLogKind::journal;
    return SystemLogKind::standardError;
}

std::unique_ptr<SystemLog> makeJournalLog(const QString& subsystem, const QString& category)
{
    return std::make_unique<JournalLog>(subsystem, category);
}

std::unique_ptr<SystemLog> makeStreamLog(const QString& subsystem, const QString& category, int fd)
{
    return std::make_unique<StreamLog>(subsystem, category, fd);
}

std::unique_ptr<SystemLog> makeSystemLog(const QString& subsystem, const QString& category, const QString& socketPath)
{
    if (chooseSystemLog(socketPath) == SystemLogKind::journal)
        return makeJournalLog(subsystem, category);
    return makeStreamLog(subsystem, category);
}

} // namespace vantrop::platform
