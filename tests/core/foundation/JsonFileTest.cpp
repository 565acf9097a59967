/*
 * Tests saving and loading JSON files in a real temporary folder, down to bytes, permission bits
 * and the names left behind. A small record with its encode and decode functions serves as the
 * data, and the helpers read and write raw bytes with QFile so that results are judged
 * independently of JsonFile. Failures are provoked for real: a size limit on the process acts as a
 * full disk, and back-dated files act as saves that were killed midway.
 */
#include "core/foundation/JsonFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace vantrop;

namespace {

struct Note {
    QString text;
    QDateTime saved;
    bool operator==(const Note&) const = default;
};

// The names must be the ones encodeFields writes, or a saved note would not load again.
void decodeFields(const JSONFieldReader& reader, Note& note)
{
    reader.required("text", note.text);
    reader.required("saved", note.saved);
}

void encodeFields(JSONFieldWriter& writer, const Note& note)
{
    // The order of these calls is the order of the members in the file, which the byte comparison
    // in the first test depends on.
    writer.field(QStringLiteral("text"), note.text);
    writer.field(QStringLiteral("saved"), note.saved);
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from one that is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A fatal check needs a function returning void and leaves only this helper; the calling test
    // carries on with the failure recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

unsigned modeOf(const QString& path)
{
    struct stat info {};
    // The mask drops the file type and keeps the permission bits. A failed stat gives 0, which
    // cannot pass for the expected 0600.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Limits the size of files this process may write, so that writing more fails with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // The default action of SIGXFSZ ends the process; with the signal ignored, the write
        // returns an error instead.
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without privileges.
        limit.rlim_cur = bytes;
        m_active = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Lifts the limit before restoring the signal handler, so that no write meets the limit while
    // the signal could end the process. It also runs when a fatal check leaves the scope early.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    bool active() const { return m_active; }

private:
    rlimit m_saved{};
    void (*m_previousHandler)(int) = nullptr;
    bool m_active = false;
};

class JsonFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    // Hidden entries are included so that a stray temporary file cannot go unnoticed. QDir sorts
    // by name without regard to case by default, and the expected lists follow that order.
    QStringList entries() const
    {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_dir;
};

// The slash shows whether slashes are escaped, and the 500 milliseconds show up as .5000000 in the
// saved time.
const Note sample{QStringLiteral("a/b"), QDateTime(QDate(2024, 3, 9), QTime(14, 7, 2, 500), Qt::UTC)};

} // namespace

TEST_F(JsonFileTest, SavesCompactJsonWithPlainSlashesAndFixedTimestamps)
{
    const QString file = path("note.json");
    JsonFile::save(sample, file);
    EXPECT_EQ(readBytes(file), QByteArray(R"({"text":"a/b","saved":"2024-03-09T14:07:02.5000000+00:00"})"));
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(JsonFile::load<Note>(file), sample);
    EXPECT_EQ(entries(), QStringList{"note.json"}); // no temporary file left behind
}

TEST_F(JsonFileTest, ReplacingAFileMakesItPrivate)
{
    const QString file = path("settings.json");
    writeBytes(file, "{}");
    // Group and others may read the old file, so finding 0600 afterwards proves that the write
    // does not carry the old mode over.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
    JsonFile::write(JSONValue::object({{QStringLiteral("n"), 3}, {QStringLiteral("x"), 1.5}}), file);
    EXPECT_EQ(readBytes(file), QByteArray(R"({"n":3,"x":1.5})"));
    EXPECT_EQ(modeOf(file), 0600u);
}

TEST_F(JsonFileTest, UnreadableOrDamagedFilesGiveNothing)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> content; // none: the file does not exist
    };
    // The first four rows fail as files or as JSON; the last two are valid JSON that does not make
    // a valid Note.
    const std::vector<Case> cases{
        {"missing.json", std::nullopt},
        {"empty.json", QByteArray()},
        {"trailing.json", QByteArray(R"({"text":"a","saved":"2024-03-09T14:07:02.5000000+00:00"} x)")},
        {"truncated.json", QByteArray(R"({"text":"a","saved":"2024-03-09T14:0)")},
        {"dateOnly.json", QByteArray(R"({"text":"a","saved":"2024-03-09"})")},
        {"wrongType.json", QByteArray(R"({"text":1,"saved":"2024-03-09T14:07:02.5000000+00:00"})")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.name);
        if (c.content)
            writeBytes(file, *c.content);
        EXPECT_EQ(JsonFile::load<Note>(file), std::nullopt);
        // Loading must neither create the missing file nor delete a damaged one.
        EXPECT_EQ(QFileInfo::exists(file), c.content.has_value());
    }
    EXPECT_EQ(JsonFile::read(path("empty.json")), std::nullopt);
    EXPECT_EQ(JsonFile::read(path("trailing.json")), std::nullopt);
    EXPECT_EQ(JsonFile::read(path("missing.json")), std::nullopt);
    // A date alone is valid JSON, only not a valid record.
    EXPECT_TRUE(JsonFile::read(path("dateOnly.json")).has_value());
}

TEST_F(JsonFileTest, AFailedSaveLeavesTheOldFileIntact)
{
    const QString file = path("queue.json");
    JsonFile::save(sample, file);
    const QByteArray old = readBytes(file);

    struct Case {
        const char* name;
        qsizetype size;
        rlim_t limit;
    };
    // A disk that fills up: the first write that passes the limit fails, as with ENOSPC. A small file fails only
    // when the buffered bytes reach the disk.
    for (const Case& c : std::initializer_list<Case>{
             {"a large file", 64 * 1024, 4096},
             {"a file smaller than a write buffer", 1000, 100},
             {"a full disk", 10, 1},
         }) {
        SCOPED_TRACE(c.name);
        const Note larger{QString(c.size, u'x'), sample.saved};
        {
            // The limit holds for the whole process, so this block confines it to the save.
            FileSizeLimit limit(c.limit);
            ASSERT_TRUE(limit.active());
            EXPECT_THROW(JsonFile::save(larger, file), std::filesystem::filesystem_error);
        }
        // The old bytes must survive unchanged and the unfinished new file must be gone from the
        // folder.
        EXPECT_EQ(readBytes(file), old);
        EXPECT_EQ(entries(), QStringList{"queue.json"});
        EXPECT_EQ(JsonFile::load<Note>(file), sample);
    }
}

TEST_F(JsonFileTest, ReadingRemovesWhatAKilledSaveLeftBehind)
{
    const QString file = path("recent.json");
    JsonFile::save(sample, file);
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-120);
    // Only the first two names should go: they have this file's exact name, six characters after
    // the hyphen, and an old time. The others differ in suffix length, base name, letter case or
    // ending, or are too recent. Seven files less two, plus recent.json, leaves six.
    for (const char* name :
         {"recent.json.tmp-a1B2c3", "recent.json.tmp-zzzzzz", "recent.json.tmp-long-name", "other.json.tmp-a1B2c3",
          "Recent.json.tmp-a1B2c3", "recent.json.bad", "recent.json.tmp-new123"}) {
        QFile stale(path(name));
        ASSERT_TRUE(stale.open(QIODevice::ReadWrite));
        stale.write("{\"text\":");
        // Flushed before the time is set, because a later write would make the modification time
        // current again.
        stale.flush();
        if (QByteArray(name) != "recent.json.tmp-new123") { // the other is a save still running
            ASSERT_TRUE(stale.setFileTime(old, QFileDevice::FileModificationTime));
        }
    }
    EXPECT_EQ(JsonFile::load<Note>(file), sample);
    // Another spelling of the name is not one of its saves.
    EXPECT_EQ(entries(),
              (QStringList{"other.json.tmp-a1B2c3", "recent.json", "recent.json.bad", "Recent.json.tmp-a1B2c3",
                           "recent.json.tmp-long-name", "recent.json.tmp-new123"}));
}

TEST_F(JsonFileTest, WritingIntoAMissingFolderThrowsAndCreatesNothing)
{
    const QString file = path("absent/recent.json");
    try {
        JsonFile::write(JSONValue(JSONArray{}), file);
        FAIL() << "no error";
    } catch (const std::filesystem::filesystem_error& error) {
        // Comparing with std::errc matches the portable condition, not one platform's error
        // number.
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
    EXPECT_TRUE(entries().isEmpty());
}
