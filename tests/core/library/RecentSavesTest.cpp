/*
 * Tests the short list of recent saves and the JSON file behind it. Each test gives the list a
 * file in a temporary directory and a clock moved by hand, so the stored times can be compared
 * exactly. The tests write a file, open a list on it, add or clear, and then compare the list in
 * memory with the bytes on disk. Reading is more tolerant than writing, and damage or a failed
 * write shows up in the log, not as an exception.
 */
#include "core/library/RecentSaves.h"

#include "core/foundation/Timestamp.h"

#include "support/FileBytes.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using namespace std::chrono_literals;

// This is 2024-03-09T14:05:07.123 in UTC.
constexpr std::chrono::system_clock::time_point wallStart{std::chrono::milliseconds(1709993107123)};

// Returns void because the fatal gtest assertions need that; a failure ends this helper, not the
// calling test.
void writeAll(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(test::writeBytes(path, bytes));
}

// The number must be a single digit: it fills both the text and the last digit of the day, so 10
// would give the invalid day "010".
QByteArray record(int n)
{
    return QStringLiteral(R"({"text":"t%1","type":"word","savedAt":"2024-01-0%1T00:00:00.0000000+00:00"})")
        .arg(n)
        .toUtf8();
}

class RecentSavesTest : public ::testing::Test {
protected:
    QString file() const { return dir.filePath(QStringLiteral("recent.json")); }

    QStringList texts(const RecentSaves& recent) const
    {
        QStringList result;
        for (const RecentSave& save : recent.list())
            result.append(save.text);
        return result;
    }

    QTemporaryDir dir;
    test::ManualClock clock{wallStart};
};

TEST_F(RecentSavesTest, KeepsFiveNewestFirstInTheExactFileForm)
{
    RecentSaves recent(file(), clock.wall());
    for (int i = 1; i <= 6; ++i) {
        recent.add(QStringLiteral("a/%1").arg(i), QStringLiteral("word"));
        clock.advance(1s);
    }
    EXPECT_EQ(texts(recent), (QStringList{"a/6", "a/5", "a/4", "a/3", "a/2"}));
    const QByteArray bytes = test::readBytes(file());
    // The sixth save follows five steps of one second, so 07.123 has become 12.123. The slash is
    // not escaped and the fraction has seven digits.
    EXPECT_TRUE(bytes.startsWith(R"([{"text":"a/6","type":"word","savedAt":"2024-03-09T14:05:12.1230000+00:00"},)"))
        << bytes.constData();
    EXPECT_EQ(RecentSaves(file(), clock.wall()).list(), recent.list());

    // Adding the same text again makes a second entry; the list does not merge duplicates.
    recent.add(QStringLiteral("a/6"), QStringLiteral("word"));
    EXPECT_EQ(texts(recent).first(2), (QStringList{"a/6", "a/6"}));
}

TEST_F(RecentSavesTest, SixRecordsFromAnotherBuildLoadWhole)
{
    writeAll(file(), "[" + record(1) + "," + record(2) + "," + record(3) + "," + record(4) + "," + record(5) + "," +
                         record(6) + "]");
    RecentSaves recent(file(), clock.wall());
    // The limit of five is applied by an add, not by the load. The next add therefore drops two
    // old records at once, t5 and t6.
    EXPECT_EQ(recent.list().size(), 6);
    recent.add(QStringLiteral("new"), QStringLiteral("note"));
    EXPECT_EQ(texts(recent), (QStringList{"new", "t1", "t2", "t3", "t4"}));
}

TEST_F(RecentSavesTest, TimeWithoutZoneIsUtcAndWrittenBackInFull)
{
    writeAll(file(), R"([{"savedAt":"2024-01-02 03:04:05","type":"word","text":"x","other":1}])");
    RecentSaves recent(file(), clock.wall());
    ASSERT_EQ(recent.list().size(), 1);
    EXPECT_EQ(recent.list().first().savedAt, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
    recent.add(QStringLiteral("y"), QStringLiteral("word"));
    // The older record is now last. It is written in the fixed member order, with the zone added
    // and the unknown member "other" gone.
    EXPECT_TRUE(test::readBytes(file()).endsWith(
        R"({"text":"x","type":"word","savedAt":"2024-01-02T03:04:05.0000000+00:00"}])"));
}

TEST_F(RecentSavesTest, DamagedFileLoadsEmptyAndIsKeptAside)
{
    // The first record is good, but one unreadable time is enough to reject the whole file.
    const QByteArray damaged = "[" + record(1) + R"(,{"text":"t","type":"word","savedAt":"yesterday"}])";
    writeAll(file(), damaged);
    test::LogCapture log;
    RecentSaves recent(file(), clock.wall());
    EXPECT_TRUE(recent.list().isEmpty());
    EXPECT_EQ(log.lines(QStringLiteral("recent.load")).size(), 1);
    recent.add(QStringLiteral("only"), QStringLiteral("word"));
    // The damaged bytes must survive the first save after the load, which would otherwise
    // overwrite them.
    EXPECT_EQ(test::readBytes(file() + QStringLiteral(".bad")), damaged);
    EXPECT_EQ(RecentSaves(file(), clock.wall()).list().size(), 1);
}

TEST_F(RecentSavesTest, ClearWritesAnEmptyArray)
{
    RecentSaves recent(file(), clock.wall());
    // The list is already empty and no file exists, yet clear still writes one.
    recent.clear();
    EXPECT_EQ(test::readBytes(file()), "[]");
}

// Temporary files of saves killed before they finished hold saved texts: a load removes the stale ones, a clear all.
TEST_F(RecentSavesTest, LeftoverTemporariesGoOnLoadAndAllOnClear)
{
    const QString stale = file() + QStringLiteral(".tmp-Ab12Cd");
    const QString fresh = file() + QStringLiteral(".tmp-Ef34Gh");
    for (const QString& path : {stale, fresh})
        writeAll(path, "[" + record(1) + "]");
    QFile old(stale);
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    // Only this file is made older, by two minutes of real time. The manual clock stands in 2024
    // and would make both files look new.
    ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-120), QFileDevice::FileModificationTime));
    old.close();

    RecentSaves recent(file(), clock.wall());
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(fresh)); // may belong to a save still running
    recent.clear();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("recent.json")});
}

TEST_F(RecentSavesTest, UnwritableFolderIsLoggedAndTheChangeKept)
{
    // A plain file in place of the folder makes the write fail whatever rights the test runs with.
    const QString notAFolder = dir.filePath(QStringLiteral("plain"));
    writeAll(notAFolder, "x");
    test::LogCapture log;
    RecentSaves recent(notAFolder + QStringLiteral("/recent.json"), clock.wall());
    recent.add(QStringLiteral("secret text"), QStringLiteral("word"));
    EXPECT_EQ(recent.list().first().text, QStringLiteral("secret text"));
    EXPECT_EQ(log.lines(QStringLiteral("recent.persist")).size(), 1);
    // What the user saved must not leak into the log along with the error.
    EXPECT_FALSE(log.text().contains(QStringLiteral("secret")));
}

} // namespace
} // namespace vantrop
