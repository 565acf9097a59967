/*
 * Checks that log entries go to the system log and, once a folder is set, to one private file per
 * local day, with control characters escaped and long entries cut. The writer tests use a
 * temporary folder, a recording system log and a clock set by hand, so whole lines can be
 * compared. Further tests cover the removal of old files, the one-line description of exceptions
 * and the process-wide log, which runs on the real time.
 */
#include "core/foundation/Log.h"

#include "core/api/ApiError.h"
#include "core/foundation/Async.h"
#include "core/foundation/L.h"
#include "support/FakeSystemLog.h"
#include "support/FileBytes.h"
#include "support/ManualClock.h"
#include "support/ScopedEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <thread>

using namespace vantrop;
using std::chrono::system_clock;

namespace {

// Builds a time point from local calendar values, so the expected lines are the same in whatever
// time zone the test runs. The microseconds are added separately because QTime stops at
// milliseconds.
system_clock::time_point localTime(QDate day, QTime time, int extraMicroseconds = 0)
{
    const QDateTime local(day, time, Qt::LocalTime);
    return system_clock::time_point(std::chrono::milliseconds(local.toMSecsSinceEpoch()) +
                                    std::chrono::microseconds(extraMicroseconds));
}

QStringList entries(const QString& folder)
{
    // Hidden and system entries are included, so an unexpected extra file would make a comparison
    // fail.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class LogWriterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString folder() const { return m_dir.path(); }
    QString dailyFile(QDate day) const { return m_dir.filePath(Log::fileName(day)); }

    QTemporaryDir m_dir;
    std::shared_ptr<test::FakeSystemLog> m_systemLog = std::make_shared<test::FakeSystemLog>();
    // 41'900 microseconds are 41.9 milliseconds. The log must print .041, which tells truncation
    // from rounding.
    test::ManualClock m_clock{localTime(QDate(2024, 3, 9), QTime(14, 7, 2), 41'900)};
    // Declared last because it is built from the system log and the clock, and members are
    // initialized in the order of their declaration.
    Log::Writer m_writer{m_systemLog, m_clock.wall()};
};

} // namespace

TEST(Log, NamesDailyFilesByDay)
{
    EXPECT_EQ(Log::fileName(QDate(2024, 3, 9)), QStringLiteral("vantrop-20240309.log"));
    EXPECT_EQ(Log::fileName(QDate(2031, 12, 31)), QStringLiteral("vantrop-20311231.log"));
}

// An entry written before the start is not kept for later: the test expects no file for it, and
// the file is created by the first entry after the start.
TEST_F(LogWriterTest, BeforeStartEntriesReachOnlyTheSystemLog)
{
    m_writer.write(QStringLiteral("INFO"), QStringLiteral("app.early"), std::nullopt);
    EXPECT_EQ(m_systemLog->records(),
              (std::vector<test::FakeSystemLog::Record>{{platform::SystemLogPriority::info, "app.early"}}));
    EXPECT_TRUE(entries(folder()).isEmpty());

    m_writer.start(folder());
    m_writer.write(QStringLiteral("INFO"), QStringLiteral("app.start"), std::nullopt);
    EXPECT_EQ(entries(folder()), QStringList{Log::fileName(QDate(2024, 3, 9))});
}

// Runs the same tag through different messages and compares the whole file and all records at the
// end, so an extra or reordered line fails too.
TEST_F(LogWriterTest, WritesOneLinePerEntryAndChoosesTheSystemLogPriority)
{
    struct Case {
        const char* level;
        std::optional<QString> message;
        const char* record;    // the system log's text
        const char* fileEntry; // the file line after time and level
        platform::SystemLogPriority priority;
    };
    // A missing message gives the bare tag, while an empty one still adds the separating space.
    // WARN and ERROR share the error priority. Printable characters outside ASCII, such as Ä, pass
    // unchanged.
    const std::vector<Case> cases{
        {"INFO", std::nullopt, "t.ag", "t.ag", platform::SystemLogPriority::info},
        {"INFO", QString(), "t.ag ", "t.ag ", platform::SystemLogPriority::info},
        {"WARN", QStringLiteral("count 3"), "t.ag count 3", "t.ag count 3", platform::SystemLogPriority::error},
        {"ERROR", QStringLiteral("ApiError: Ä (500)"), "t.ag ApiError: Ä (500)", "t.ag ApiError: Ä (500)",
         platform::SystemLogPriority::error},
        // A line break from outside cannot start a forged line in the file.
        {"ERROR", QStringLiteral("ApiError: a\r\n2024-03-09 00:00:00.000 INFO fake (500)"),
         "t.ag ApiError: a\\r\\n2024-03-09 00:00:00.000 INFO fake (500)",
         "t.ag ApiError: a\\r\\n2024-03-09 00:00:00.000 INFO fake (500)", platform::SystemLogPriority::error},
        // Nor can a terminal escape sequence, a tab, NUL, DEL, a C1 control or a line separator pass raw.
        {"WARN", QString::fromUtf8("red \x1b[31mX\x1b[0m\t\x7f\u0085\u2028") + QChar(0) + QStringLiteral("end"),
         "t.ag red \\x1b[31mX\\x1b[0m\\t\\x7f\\x85\\u2028\\x00end",
         "t.ag red \\x1b[31mX\\x1b[0m\\t\\x7f\\x85\\u2028\\x00end", platform::SystemLogPriority::error},
    };
    m_writer.start(folder());
    QByteArray expectedFile;
    std::vector<test::FakeSystemLog::Record> expectedRecords;
    for (const Case& c : cases) {
        m_writer.write(QString::fromLatin1(c.level), QStringLiteral("t.ag"), c.message);
        // 14:07:02.0419 keeps its milliseconds truncated.
        expectedFile += QByteArray("2024-03-09 14:07:02.041 ") + c.level + ' ' + QByteArray(c.fileEntry) + '\n';
        expectedRecords.push_back({c.priority, QString::fromUtf8(c.record)});
    }
    EXPECT_EQ(test::readBytes(dailyFile(QDate(2024, 3, 9))), expectedFile);
    EXPECT_EQ(m_systemLog->records(), expectedRecords);
}

// The limit applies to UTF-8 bytes after escaping and includes the " [cut]" marker, which takes 6
// of them.
TEST(Log, CutsLongEntriesAtFourKilobytesOnACharacterBoundary)
{
    struct Case {
        const char* name;
        QString text;
        qsizetype bytes; // of the entry as written, marker included
        bool cut;
    };
    const QString escapes(3000, QChar(0x1b)); // each written as four bytes
    // With 4096 bytes, 4090 remain for text when an entry is cut. After 4088 letters an emoji of 4
    // bytes would end at 4092, so it is left out whole, and 4088 + 6 gives 4094. The 3000 escapes
    // grow to 12000 bytes of plain ASCII, which can be cut at any byte, so they fill the limit
    // exactly.
    for (const Case& c : std::initializer_list<Case>{
             {"short", QStringLiteral("abc"), 3, false},
             {"exactly the limit", QString(Log::maxEntryBytes, u'a'), Log::maxEntryBytes, false},
             {"one byte over", QString(Log::maxEntryBytes + 1, u'a'), Log::maxEntryBytes, true},
             {"a megabyte", QString(1 << 20, u'b'), Log::maxEntryBytes, true},
             {"emoji across the cut", QString(4088, u'a') + QString::fromUtf8("😀😀😀"), 4094, true},
             {"escapes that grow past it", escapes, Log::maxEntryBytes, true},
         }) {
        SCOPED_TRACE(c.name);
        const QString entry = Log::entryText(c.text);
        EXPECT_EQ(entry.toUtf8().size(), c.bytes);
        EXPECT_EQ(entry.endsWith(QLatin1String(" [cut]")), c.cut);
        // A replacement character would show that a multi-byte sequence was split, and a trailing
        // high surrogate would show that a pair was.
        EXPECT_FALSE(entry.contains(QChar(0xFFFD)));
        EXPECT_FALSE(entry.back().isHighSurrogate());
    }
}

// Moves the clock from the last millisecond of one day to the first of the next without a new
// start, so the writer has to choose the file by the time of each entry.
TEST_F(LogWriterTest, FirstEntryOfADayCreatesAPrivateFileAndEachDayHasItsOwn)
{
    m_writer.start(folder());
    m_clock.setWall(localTime(QDate(2024, 3, 9), QTime(23, 59, 59, 999)));
    m_writer.write(QStringLiteral("INFO"), QStringLiteral("before"), std::nullopt);
    m_clock.setWall(localTime(QDate(2024, 3, 10), QTime(0, 0)));
    m_writer.write(QStringLiteral("INFO"), QStringLiteral("after"), std::nullopt);
    m_writer.write(QStringLiteral("INFO"), QStringLiteral("again"), std::nullopt);

    EXPECT_EQ(test::readBytes(dailyFile(QDate(2024, 3, 9))), QByteArray("2024-03-09 23:59:59.999 INFO before\n"));
    EXPECT_EQ(test::readBytes(dailyFile(QDate(2024, 3, 10))),
              QByteArray("2024-03-10 00:00:00.000 INFO after\n2024-03-10 00:00:00.000 INFO again\n"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(dailyFile(QDate(2024, 3, 9))).constData(), &info), 0);
    // The lower nine bits are the permissions. 0600 lets the owner read and write and gives group
    // and others nothing.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(LogWriterTest, DayAndTimeFollowTheLocalTimeZone)
{
    struct ResetZone {
        ~ResetZone() { ::tzset(); }
    } resetZone; // after the environment is restored
    test::ScopedEnvironment environment;
    // In this form of TZ the sign is reversed: JST-9 means nine hours ahead of UTC.
    environment.set("TZ", QByteArray("JST-9"));
    ::tzset();
    m_writer.start(folder());
    // 20:30 UTC is 05:30 of the next day nine hours east.
    m_clock.setWall(system_clock::time_point(
        std::chrono::milliseconds(QDateTime(QDate(2024, 3, 9), QTime(20, 30), Qt::UTC).toMSecsSinceEpoch())));
    m_writer.write(QStringLiteral("INFO"), QStringLiteral("tz"), std::nullopt);
    // The file name must use the local day as well. A name taken from the UTC day would end in
    // 20240309.
    EXPECT_EQ(entries(folder()), QStringList{QStringLiteral("vantrop-20240310.log")});
    EXPECT_EQ(test::readBytes(dailyFile(QDate(2024, 3, 10))), QByteArray("2024-03-10 05:30:00.000 INFO tz\n"));
}

// The clock stands still, so all lines have the same time and fall into one file. Only the tag and
// the number tell them apart.
TEST_F(LogWriterTest, LinesFromTwoThreadsStayWhole)
{
    m_writer.start(folder());
    const QString longText(300, u'x');
    auto writeMany = [&](const QString& tag) {
        for (int i = 0; i < 400; ++i)
            m_writer.write(QStringLiteral("INFO"), tag, QString::number(i) + QLatin1Char(' ') + longText);
    };
    std::thread first(writeMany, QStringLiteral("one"));
    std::thread second(writeMany, QStringLiteral("two"));
    first.join();
    second.join();

    const QStringList lines = QString::fromUtf8(test::readBytes(dailyFile(QDate(2024, 3, 9)))).split(u'\n');
    // 2 × 400 lines, each ending in a line break, split into 800 lines and one empty rest. The
    // count must hold before the loop below uses the indexes.
    ASSERT_EQ(lines.size(), 801);
    EXPECT_TRUE(lines.last().isEmpty());
    const QRegularExpression shape(QStringLiteral("^2024-03-09 14:07:02\\.041 INFO (one|two) (\\d+) x{300}$"));
    // Holds the number expected next for each tag, starting at 0. The two threads may interleave
    // in any way, but a lost, doubled or swapped line of one thread breaks its count.
    QHash<QString, int> next;
    for (qsizetype i = 0; i < 800; ++i) {
        const auto match = shape.match(lines.at(i));
        ASSERT_TRUE(match.hasMatch()) << lines.at(i).toStdString();
        // Each writer's lines keep their order.
        EXPECT_EQ(match.captured(2).toInt(), next[match.captured(1)]++);
    }
    EXPECT_EQ(next.value(QStringLiteral("one")), 400);
    EXPECT_EQ(next.value(QStringLiteral("two")), 400);
}

TEST_F(LogWriterTest, StartDeletesOnlyDailyFilesOlderThanSevenDays)
{
    // Ages are counted from the manual clock, since that is the clock the writer was given.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.wallNow().time_since_epoch()).count());
    struct Item {
        const char* name;
        int daysOld;
        bool folder;
        bool survives;
    };
    // For the two daily files the date in the name and the modification time agree: 8 days before
    // 9 March is 1 March. The other items are just as old but survive, because their name is not
    // exactly that of a daily file or because they are folders.
    const std::vector<Item> items{
        {"vantrop-20240301.log", 8, false, false},   {"vantrop-20240303.log", 6, false, true},
        {"vantrop-notes.txt", 8, false, true},       {"other.log", 8, false, true},
        {"vantrop-20240301.log.gz", 8, false, true}, {"vantrop-archive.log", 8, true, true},
    };
    for (const Item& item : items) {
        const QString path = m_dir.filePath(QString::fromLatin1(item.name));
        if (item.folder) {
            ASSERT_TRUE(QDir().mkdir(path));
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("old\n");
        }
        // UTIME_OMIT leaves the access time as it is. The modification time is set after the file
        // has been written and closed, as writing would move it to the present.
        const timespec times[2] = {{0, UTIME_OMIT}, {time_t(now.addDays(-item.daysOld).toSecsSinceEpoch()), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }

    m_writer.start(folder());

    for (const Item& item : items) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(QFileInfo::exists(m_dir.filePath(QString::fromLatin1(item.name))), item.survives);
    }
}

// Errors whose text is written by the application keep it, while those that may carry foreign text
// are reduced to a type name or codes. This decides what personal data can end up in a log file.
TEST(LogDescribe, GivesOneLinePerErrorKind)
{
    struct Case {
        std::exception_ptr error;
        QString text;
    };
    // ApiError drops the code when there is none. The login message is taken from L because it
    // depends on the language. The number of ENOTDIR is inserted because it can differ between
    // platforms. A thrown value that is no exception class is still named by its type.
    const std::vector<Case> cases{
        // The server's message may echo what the user sent: only the status and code are written.
        {std::make_exception_ptr(ApiError(QStringLiteral("No such user ann@example.com"), 429, QStringLiteral("RATE"))),
         QStringLiteral("ApiError(429, RATE)")},
        {std::make_exception_ptr(ApiError(QStringLiteral("down"), 503)), QStringLiteral("ApiError(503)")},
        {std::make_exception_ptr(NeedLoginError()),
         QStringLiteral("NeedLoginError: ") + L::text(QStringLiteral("app.needLogin"))},
        {std::make_exception_ptr(CoreError::invalidArgument(QStringLiteral("Invalid request path"))),
         QStringLiteral("ArgumentException: Invalid request path")},
        {std::make_exception_ptr(CoreError::invalidOperation(QStringLiteral("closed"))),
         QStringLiteral("InvalidOperationException: closed")},
        {std::make_exception_ptr(CoreError::missingField(QStringLiteral("accessToken"))),
         QStringLiteral("KeyNotFoundException: accessToken")},
        {std::make_exception_ptr(CoreError::invalidFormat(QStringLiteral("date"))),
         QStringLiteral("FormatException: date")},
        {std::make_exception_ptr(CancellationError()), QStringLiteral("CancellationError")},
        {std::make_exception_ptr(std::filesystem::filesystem_error("cannot create folder",
                                                                   std::error_code(ENOTDIR, std::generic_category()))),
         QStringLiteral("filesystem_error generic#%1").arg(ENOTDIR)},
        // The text of other exceptions may hold anything, so it is never printed.
        {std::make_exception_ptr(std::runtime_error("user@example.com")), QStringLiteral("runtime_error")},
        {std::make_exception_ptr(42), QStringLiteral("int")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Log::describe(c.error), c.text);
    }
    // An error object can also be passed directly and gives the same text as through an exception
    // pointer.
    EXPECT_EQ(Log::describe(CoreError::missingField(QStringLiteral("accessToken"))),
              QStringLiteral("KeyNotFoundException: accessToken"));
}

// Goes through the static functions, which use the real time, so the lines are compared by their
// ends and not in full.
TEST(Log, ErrorEntriesCarryTheDescriptionInTheProcessLog)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Log::start(dir.path());
    Log::error(QStringLiteral("task.failed"), CancellationError());
    Log::info(QStringLiteral("app.start"), QStringLiteral("0.1.0 test"));

    QByteArray content; // two files when the test runs across midnight
    // The names are sorted and contain the date, so around midnight the older file comes first and
    // the lines keep their order.
    for (const QString& file : entries(dir.path()))
        content += test::readBytes(dir.filePath(file));
    // Two entries and the empty rest after the last line break.
    const QStringList lines = QString::fromUtf8(content).split(u'\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral(" ERROR task.failed CancellationError")))
        << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral(" INFO app.start 0.1.0 test")));
}
