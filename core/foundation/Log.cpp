/*
 * Turns each entry into one bounded line and delivers it twice: to the system log, then, once
 * start() has given a folder, to that day's file. The static Log functions forward to the shared
 * writer, whose write() escapes and cuts the text, stamps it with local time and appends it under
 * the folder's lock. Entries written before start() reach the system log alone. Exceptions in the
 * writer's start() and write() are swallowed, so logging can't upset its caller.
 */
#include "core/foundation/Log.h"

#include "core/foundation/Async.h"
#include "core/foundation/ClientInfo.h"
#include "core/foundation/Errors.h"
#include "platform/posix/WriteAll.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vantrop {
namespace {

using std::chrono::system_clock;

struct LocalStamp {
    QDate day;
    QString text; // "2024-03-09 14:07:02.041"
};

// Day and text come from one reading of the clock, so a line stamped just before midnight goes
// into the file of that same day.
LocalStamp localStamp(system_clock::time_point now)
{
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    qint64 seconds = nanoseconds / 1'000'000'000;
    qint64 rest = nanoseconds % 1'000'000'000;
    // Division rounds towards zero, so a time before 1970 can leave a negative rest: -1 ns gives 0
    // s and -1, corrected to -1 s and 999,999,999, printed as ".999".
    if (rest < 0) {
        seconds -= 1;
        rest += 1'000'000'000;
    }
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
    const QDate day = local.date();
    const QTime time = local.time();
    return {day, QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", day.year(), day.month(), day.day(),
                                   time.hour(), time.minute(), time.second(), int(rest / 1'000'000))};
}

// One open with O_APPEND|O_CREAT per line: the file is created on the first line of a day, and each line is
// appended whole.
void appendToFile(const QString& path, const QByteArray& line)
{
    // O_CREAT makes the file but not its folder; when the open fails, the line is dropped.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    platform::writeAll(fd, line);
    ::close(fd);
}

bool isControl(char16_t c)
{
    // Besides C0, DEL and C1, the Unicode line and paragraph separators count, since they too
    // could break an entry into several lines.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// Must match what fileName() builds, or prune() would skip the daily files; files with other names
// in the folder are left alone.
bool isDailyFileName(const QByteArray& name)
{
    return name.startsWith("vantrop-") && name.endsWith(".log");
}

} // namespace

Log::Writer::Writer(std::shared_ptr<platform::SystemLog> systemLog, WallClock clock)
    : m_systemLog(std::move(systemLog)), m_clock(std::move(clock))
{}

void Log::Writer::start(const QString& logsFolder)
{
    try {
        // Set before pruning, so an exception in prune() still leaves the daily files switched on.
        m_folder.withLock([&](std::optional<QString>& folder) { folder = logsFolder; });
        prune(logsFolder);
    } catch (...) {
    }
}

void Log::Writer::prune(const QString& folder)
{
    const QByteArray native = QFile::encodeName(folder);
    DIR* dir = ::opendir(native.constData());
    if (!dir)
        return;
    const auto cutoff = m_clock() - retention;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!isDailyFileName(name))
            continue;
        struct stat info {};
        // Links are judged by their own times, not their target's, and directories are kept
        // whatever their name.
        if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(info.st_mode))
            continue;
        const auto modified = system_clock::time_point(std::chrono::duration_cast<system_clock::duration>(
            std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
        // Age is counted from the last modification, not the date in the name; a file exactly
        // seven days old stays.
        if (modified < cutoff)
            ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

QString Log::entryText(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!isControl(u)) {
            escaped.append(c);
        } else if (u == u'\r') {
            escaped.append(QLatin1String("\\r"));
        } else if (u == u'\n') {
            escaped.append(QLatin1String("\\n"));
        } else if (u == u'\t') {
            escaped.append(QLatin1String("\\t"));
        } else {
            escaped.append(u <= 0xFF ? QString::asprintf("\\x%02x", unsigned(u))
                                     : QString::asprintf("\\u%04x", unsigned(u)));
        }
        // Each UTF-16 unit takes at least one byte in UTF-8, so more than 4096 units can't fit.
        if (escaped.size() > maxEntryBytes) // enough to know it will be cut
            break;
    }
    if (escaped.toUtf8().size() <= maxEntryBytes)
        return escaped;
    const QLatin1String marker(" [cut]");
    // Drop whole code points from the end until the UTF-8 form fits with the marker.
    qsizetype bytes = 0;
    qsizetype end = 0;
    while (end < escaped.size()) {
        // A pair counts as one code point of 4 bytes, so the cut never falls between its halves; a
        // lone surrogate counts as 3.
        const bool pair =
            escaped[end].isHighSurrogate() && end + 1 < escaped.size() && escaped[end + 1].isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(escaped[end], escaped[end + 1]) : escaped[end].unicode();
        const qsizetype size = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        // The marker takes 6 bytes, which leaves 4090 for text: 5000 ASCII letters end as 4090
        // letters plus " [cut]", 4096 bytes in all.
        if (bytes + size > maxEntryBytes - marker.size())
            break;
        bytes += size;
        end += pair ? 2 : 1;
    }
    return escaped.first(end) + marker;
}

void Log::Writer::write(const QString& level, const QString& tag, const std::optional<QString>& message)
{
    try {
        const QString text = entryText(message ? tag + QLatin1Char(' ') + *message : tag);
        const bool isError = level == QLatin1String("ERROR") || level == QLatin1String("WARN");
        if (m_systemLog)
            m_systemLog->send(isError ? platform::SystemLogPriority::error : platform::SystemLogPriority::info, text);

        // The clock is read inside the lock, so that lines are stamped in the order they are
        // appended.
        m_folder.withLock([&](const std::optional<QString>& folder) {
            if (!folder)
                return;
            const LocalStamp stamp = localStamp(m_clock());
            const QByteArray line = (stamp.text + QLatin1Char(' ') + level + QLatin1Char(' ') + text).toUtf8() + '\n';
            appendToFile(*folder + QLatin1Char('/') + fileName(stamp.day), line);
        });
    } catch (...) {
    }
}

Log::Writer& Log::shared()
{
    // Never destroyed, so that code running during exit can still log.
    static Writer* const writer =
        new Writer(platform::makeSystemLog(QLatin1String(ClientInfo::bundleIdentifier), QStringLiteral("core")),
                   [] { return system_clock::now(); });
    return *writer;
}

void Log::start(const QString& logsFolder)
{
    shared().start(logsFolder);
    setSpawnFailureLogger([](std::exception_ptr failure) { error(QStringLiteral("task.failed"), std::move(failure)); });
}

void Log::info(const QString& tag, const std::optional<QString>& message)
{
    write(QStringLiteral("INFO"), tag, message);
}

void Log::warn(const QString& tag, const std::optional<QString>& message)
{
    write(QStringLiteral("WARN"), tag, message);
}

void Log::error(const QString& tag, const std::exception& error)
{
    write(QStringLiteral("ERROR"), tag, describe(error));
}

void Log::error(const QString& tag, std::exception_ptr error)
{
    write(QStringLiteral("ERROR"), tag, describe(error));
}

void Log::write(const QString& level, const QString& tag, const std::optional<QString>& message)
{
    shared().write(level, tag, message);
}

QString Log::describe(const std::exception& error)
{
    return describeError(error);
}

QString Log::describe(std::exception_ptr error)
{
    return describeError(std::move(error));
}

QString Log::fileName(QDate day)
{
    return QString::asprintf("vantrop-%04d%02d%02d.log", day.year(), day.month(), day.day());
}

} // namespace vantrop
