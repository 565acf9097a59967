/*
 * Checks where the application keeps its data and logs, and that building an AppPaths creates
 * those folders on disk. A root given by the caller holds both; otherwise the XDG variables or the
 * home folder decide, with data and logs in separate places. The tests run against real folders
 * below a temporary directory and read the permission bits back from the file system. The
 * environment is process-wide state, so it is changed through ScopedEnvironment and has to be set
 * before the AppPaths object is built.
 */
#include "core/foundation/AppPaths.h"

#include "support/ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace vantrop;

namespace {

// The mask keeps the permission bits and the set-id and sticky bits but drops the file type, so a
// private folder gives exactly 0700. A path that cannot be examined gives 0, which fails the
// comparisons here.
unsigned modeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class AppPathsTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp() keeps the test body from running, so no test works with a folder
    // that was not created.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString& relative) const { return m_dir.filePath(relative); }

    QTemporaryDir m_dir;
    test::ScopedEnvironment m_environment;
};

} // namespace

TEST_F(AppPathsTest, GivenRootHoldsTheLogsAndTheFiles)
{
    const QString root = path(QStringLiteral("x"));
    const AppPaths paths(root);
    EXPECT_EQ(paths.root, root);
    EXPECT_EQ(paths.logs, root + QStringLiteral("/logs"));
    EXPECT_EQ(paths.settingsFile(), root + QStringLiteral("/settings.json"));
    EXPECT_EQ(paths.queueFile(), root + QStringLiteral("/queue.json"));
    EXPECT_EQ(paths.recentFile(), root + QStringLiteral("/recent.json"));
    EXPECT_EQ(modeOf(root), 0700u);
    EXPECT_EQ(modeOf(paths.logs), 0700u);
    // The folders are created but the files are only named; writing them is left to others.
    EXPECT_FALSE(QFileInfo::exists(paths.settingsFile()));

    EXPECT_EQ(AppPaths(root), paths); // existing folders are no error
}

TEST_F(AppPathsTest, DefaultFoldersFollowAbsoluteXdgValues)
{
    m_environment.set("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral("data"))));
    // Two levels that do not exist yet, so that the creation of a missing parent is covered as
    // well.
    m_environment.set("XDG_STATE_HOME", QFile::encodeName(path(QStringLiteral("state/deep"))));
    const AppPaths paths;
    EXPECT_EQ(paths.root, path(QStringLiteral("data/Vantrop")));
    EXPECT_EQ(paths.logs, path(QStringLiteral("state/deep/Vantrop/logs")));
    // Every folder it had to create is private, including missing parents.
    for (const char* created :
         {"data", "data/Vantrop", "state", "state/deep", "state/deep/Vantrop", "state/deep/Vantrop/logs"}) {
        SCOPED_TRACE(created);
        EXPECT_EQ(modeOf(path(QString::fromLatin1(created))), 0700u);
    }
}

TEST_F(AppPathsTest, RelativeOrEmptyXdgValuesFallBackToTheHomeFolder)
{
    // An unset variable and an empty one are different states of the environment, hence the
    // optional; both must lead to the same fallback.
    struct Case {
        std::optional<QByteArray> data;
        std::optional<QByteArray> state;
    };
    const std::vector<Case> cases{
        {QByteArray("relative/data"), QByteArray("./state")},
        {QByteArray(""), QByteArray("")},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data ? c.data->constData() : "unset");
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        test::ScopedEnvironment environment;
        // Points the home folder at a temporary one, since the constructor really creates the
        // fallback folders and would otherwise do so in the home of whoever runs the test.
        environment.set("HOME", QFile::encodeName(home.path()));
        environment.set("XDG_DATA_HOME", c.data);
        environment.set("XDG_STATE_HOME", c.state);
        const AppPaths paths;
        EXPECT_EQ(paths.root, home.path() + QStringLiteral("/.local/share/Vantrop"));
        EXPECT_EQ(paths.logs, home.path() + QStringLiteral("/.local/state/Vantrop/logs"));
        EXPECT_TRUE(QFileInfo(paths.logs).isDir());
    }
    // A relative value, if it were used, would be resolved against the working directory and leave
    // this folder there.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("relative")));
}

TEST_F(AppPathsTest, ARootBelowAFileCannotBeCreatedAndNoLogsFolderIsTried)
{
    QFile file(path(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString root = path(QStringLiteral("file/Vantrop"));
    // Caught by hand because the error's code and path are examined; FAIL() covers the case that
    // nothing is thrown.
    try {
        AppPaths paths(root);
        FAIL() << "no error";
    } catch (const std::filesystem::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::errc::not_a_directory);
        EXPECT_EQ(QString::fromStdString(error.path1().string()), root);
    }
    // The plain file is still the only entry, so the failed attempt left nothing behind.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"file"});

    // The root itself being a file is the same error.
    EXPECT_THROW(AppPaths(path(QStringLiteral("file"))), std::filesystem::filesystem_error);
}

// The data folder is fine and only the state path is blocked by a file. The root is created first
// and is not removed when the logs folder then fails.
TEST_F(AppPathsTest, ALogsFolderBelowAFileFailsAfterTheDataFolder)
{
    m_environment.set("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral("data"))));
    QFile file(path(QStringLiteral("state")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    m_environment.set("XDG_STATE_HOME", QFile::encodeName(path(QStringLiteral("state"))));
    EXPECT_THROW(AppPaths(), std::filesystem::filesystem_error);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("data/Vantrop"))).isDir());
}
