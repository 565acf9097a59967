/*
 * Tests the quoting of Exec values in desktop entries and the login item that is stored as such an
 * entry. The item works on real files below a temporary directory, with one folder standing for
 * the user's configuration and one for the system's. Its state follows from the files found there
 * at the time of the call, so tests change the files behind an existing item and ask again.
 * Enabling writes the user's entry; disabling removes it, or leaves a hiding entry when a system
 * one would otherwise take effect.
 */
#include "platform/autostart/LoginItem.h"

#include "support/FileBytes.h"
#include "support/ScopedEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantrop;
using namespace vantrop::platform;

namespace {

TEST(DesktopExec, QuotesWhatTheRulesReserveAndReadsItBack)
{
    struct Case {
        const char* name;
        QStringList arguments;
        QString value; // as the file holds it
    };
    // Two layers of escaping apply in turn. For /a$b\c the quoting gives "/a\$b\\c", and the
    // string-value escape then doubles every backslash, giving "/a\\$b\\\\c". A percent sign is
    // doubled because a single one starts a field code in Exec.
    const Case cases[] = {
        {"plain", {"/usr/bin/vantrop", "--login-item"}, "/usr/bin/vantrop --login-item"},
        {"space", {"/opt/my apps/vantrop", "--login-item"}, "\"/opt/my apps/vantrop\" --login-item"},
        // Inside quotes " ` $ \ take a backslash, which the string-value escape doubles.
        {"dollar and backslash", {"/a$b\\c"}, "\"/a\\\\$b\\\\\\\\c\""},
        {"quote and backquote", {"/a\"b`c"}, "\"/a\\\\\"b\\\\`c\""},
        {"percent doubled", {"/100%/vantrop"}, "/100%%/vantrop"},
        {"line feed", {"/a\nb"}, "\"/a\\nb\""},
        {"empty argument", {"/x", ""}, "/x \"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(desktopExecValue(c.arguments), c.value);
        // Reading back has to undo both layers and keep the argument boundaries, including that of
        // an empty argument, which survives only because it is written as a pair of quotes.
        EXPECT_EQ(desktopExecArguments(c.value), c.arguments);
    }
    // An unclosed quote makes the whole value unusable, so no partial command comes back. In the
    // next check, runs of spaces act as one separator and those at the ends add no empty
    // arguments.
    EXPECT_TRUE(desktopExecArguments(QStringLiteral("\"/unterminated")).isEmpty());
    EXPECT_EQ(desktopExecArguments(QStringLiteral("  env  A=1 ")), (QStringList{"env", "A=1"}));
}

class XdgAutostartTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, and the paths below are built from
    // dir and then from home and system, so this order has to stay. The directory is deleted with
    // the fixture.
    QTemporaryDir dir;
    QString home = dir.filePath(QStringLiteral("config"));
    QString system = dir.filePath(QStringLiteral("xdg"));
    // The space in the path makes quoting necessary in every entry written for it.
    QString executable = QStringLiteral("/opt/Vantrop app/bin/vantrop");
    QString userFile = home + QStringLiteral("/autostart/app.vantrop.Vantrop.desktop");
    QString systemFile = system + QStringLiteral("/autostart/app.vantrop.Vantrop.desktop");

    // Each call makes a new object over the same two folders, so whatever one item wrote is seen
    // by the next only through the files.
    std::unique_ptr<LoginItem> item() { return makeXdgAutostart(executable, home, {system}); }

    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
    // without the file.
    void put(const QString& path, const QByteArray& bytes)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        ASSERT_TRUE(test::writeBytes(path, bytes));
    }
};

TEST_F(XdgAutostartTest, EnableWritesAnEntryThatStartsThisExecutableWithTheLoginArgument)
{
    auto login = item();
    EXPECT_EQ(login->state(), LoginItemState::absent);
    login->enable(); // the autostart folder does not exist yet
    EXPECT_TRUE(login->isEnabled());
    const QByteArray bytes = test::readBytes(userFile);
    EXPECT_TRUE(bytes.startsWith("[Desktop Entry]\n")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("\nType=Application\n"));
    // The line feeds at both ends pin the whole line, so an extra argument or a different quoting
    // would fail here.
    EXPECT_TRUE(bytes.contains("\nExec=\"/opt/Vantrop app/bin/vantrop\" --login-item\n")) << bytes.constData();
    EXPECT_FALSE(bytes.contains("Hidden"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(userFile).constData(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // No temporary file left beside it.
    EXPECT_EQ(QDir(home + QStringLiteral("/autostart")).entryList(QDir::Files | QDir::Hidden).size(), 1);

    login->disable();
    EXPECT_FALSE(QFileInfo::exists(userFile));
    EXPECT_EQ(login->state(), LoginItemState::absent);
    login->disable(); // nothing to remove: no error
}

TEST_F(XdgAutostartTest, ReportsEntriesItDidNotWriteHonestly)
{
    struct Case {
        const char* name;
        QByteArray user;   // empty: no user entry
        QByteArray system; // empty: no system entry
        LoginItemState state;
    };
    const QByteArray ours = "[Desktop Entry]\nType=Application\nExec=\"/opt/Vantrop app/bin/vantrop\" --login-item\n";
    // In the first case \s decodes to a space outside quotes, which splits the path into
    // /opt/Vantrop and app/bin/vantrop, so the entry starts something else. A user entry takes
    // precedence over the system one of the same name, even if all it does is hide it. A system
    // entry that is hidden itself counts as absent, since nothing would start.
    const Case cases[] = {
        {"ours, spaced and quoted differently",
         "[Desktop Entry]\nExec = /opt/Vantrop\\sapp/bin/vantrop --login-item\n",
         {},
         LoginItemState::foreign},
        {"ours", ours, {}, LoginItemState::enabled},
        {"hidden", ours + "Hidden=true\n", {}, LoginItemState::hidden},
        {"switched off in GNOME", ours + "X-GNOME-Autostart-enabled=false\n", {}, LoginItemState::hidden},
        {"another program", "[Desktop Entry]\nExec=/usr/bin/other --login-item\n", {}, LoginItemState::foreign},
        {"without the argument",
         "[Desktop Entry]\nExec=\"/opt/Vantrop app/bin/vantrop\"\n",
         {},
         LoginItemState::foreign},
        {"Exec only in another group",
         "[Desktop Action x]\nExec=\"/opt/Vantrop app/bin/vantrop\" --login-item\n",
         {},
         LoginItemState::foreign},
        {"system entry only", {}, "[Desktop Entry]\nExec=/usr/bin/vantrop\n", LoginItemState::system},
        {"system entry hidden by the system",
         {},
         "[Desktop Entry]\nExec=/usr/bin/vantrop\nHidden=true\n",
         LoginItemState::absent},
        {"user entry over a system one", "[Desktop Entry]\nHidden=true\n", "[Desktop Entry]\nExec=/usr/bin/vantrop\n",
         LoginItemState::hidden},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files go first; otherwise an entry from the previous case would decide the state of
        // one that leaves its side empty.
        QFile::remove(userFile);
        QFile::remove(systemFile);
        if (!c.user.isEmpty())
            put(userFile, c.user);
        if (!c.system.isEmpty())
            put(systemFile, c.system);
        EXPECT_EQ(item()->state(), c.state);
        // Only the enabled state counts as on: a foreign or a system entry may start something at
        // login, yet isEnabled() is false for both.
        EXPECT_EQ(item()->isEnabled(), c.state == LoginItemState::enabled);
    }
    // The first case in its exact spelling is ours: the value escape \s is a space, quoting is optional.
    put(userFile, "[Desktop Entry]\nExec = \"/opt/Vantrop\\sapp/bin/vantrop\" --login-item\n");
    EXPECT_EQ(item()->state(), LoginItemState::enabled);
}

TEST_F(XdgAutostartTest, EnableReplacesAForeignEntryAndDisableHidesASystemOne)
{
    put(userFile, "[Desktop Entry]\nExec=/old/place/vantrop --login-item\n");
    auto login = item();
    EXPECT_EQ(login->state(), LoginItemState::foreign);
    // A foreign entry under the same file name is overwritten without an error.
    login->enable();
    EXPECT_EQ(login->state(), LoginItemState::enabled);

    QFile::remove(userFile);
    put(systemFile, "[Desktop Entry]\nExec=/usr/bin/vantrop --login-item\n");
    EXPECT_EQ(login->state(), LoginItemState::system);
    // The system's file is not the user's to delete, so switching off means writing a user entry
    // with Hidden=true that masks it. Compare the first test, where no system entry exists and
    // disable() simply removes the user's file.
    login->disable();
    EXPECT_TRUE(test::readBytes(userFile).contains("\nHidden=true\n"));
    EXPECT_EQ(login->state(), LoginItemState::hidden);
    // Already hidden: disabling again keeps the hiding entry (removing it would switch the system one back on).
    login->disable();
    EXPECT_EQ(login->state(), LoginItemState::hidden);
    // Enabling has to replace the hiding entry, or its Hidden line would keep the item off.
    login->enable();
    EXPECT_EQ(login->state(), LoginItemState::enabled);
}

TEST_F(XdgAutostartTest, AFolderThatCannotBeMadeThrowsAndLeavesNothing)
{
    // A file where the autostart folder belongs (read-only folders do not stop root).
    put(home + QStringLiteral("/autostart"), "not a folder");
    // Making the folder fails because the name is taken by a file. Asking for the state in the
    // same situation does not throw, and the file in the way keeps its content.
    EXPECT_THROW(item()->enable(), std::filesystem::filesystem_error);
    EXPECT_EQ(item()->state(), LoginItemState::absent);
    EXPECT_EQ(test::readBytes(home + QStringLiteral("/autostart")), "not a folder");
}

// A write killed before its rename leaves a temporary file beside the entry; the start-up's sweep removes those over
// a minute old and leaves a write still running, the entry itself and other names alone.
TEST_F(XdgAutostartTest, TheSweepRemovesStaleTemporariesOfTheEntryOnly)
{
    item()->enable();
    const QByteArray entry = test::readBytes(userFile);
    const QString folder = home + QStringLiteral("/autostart");
    struct Case {
        const char* name;
        bool old;
        bool kept;
    };
    // Both the age and the exact name decide. The first has the entry's name, six characters after
    // "tmp-" and an old date, so it goes; "new123" is too recent, "longer1" has seven characters,
    // and the last belongs to another entry.
    const Case cases[] = {
        {"app.vantrop.Vantrop.desktop.tmp-a1B2c3", true, false},
        {"app.vantrop.Vantrop.desktop.tmp-new123", false, true},
        {"app.vantrop.Vantrop.desktop.tmp-longer1", true, true},
        {"other.desktop.tmp-a1B2c3", true, true},
    };
    for (const Case& c : cases) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(c.name);
        put(path, "[Desktop");
        // The date is set back by 120 s, well past the one-minute limit, and only after put(),
        // because writing the file sets its modification time to now.
        if (c.old) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(
                file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-120), QFileDevice::FileModificationTime));
        }
    }
    removeStaleLoginItemTemporaries(home);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(c.name)), c.kept);
    }
    EXPECT_EQ(test::readBytes(userFile), entry);
    EXPECT_EQ(item()->state(), LoginItemState::enabled);
}

TEST_F(XdgAutostartTest, DefaultFolderIsTheAbsoluteConfigHomeOnly)
{
    test::ScopedEnvironment environment;
    // HOME leads into the temporary directory, so the fallback to .config creates its entry there
    // and not in the account that runs the tests.
    environment.set("HOME", QFile::encodeName(dir.filePath(QStringLiteral("home"))));
    // This folder holds no entry. A system entry found elsewhere would make disable() leave a
    // hiding file, and the last check of each case would fail.
    environment.set("XDG_CONFIG_DIRS", QFile::encodeName(system));
    struct Case {
        const char* name;
        std::optional<QByteArray> configHome;
        QString file;
    };
    const Case cases[] = {
        {"absolute", QFile::encodeName(home), userFile},
        {"relative is ignored", QByteArray("relative/config"),
         dir.filePath(QStringLiteral("home/.config/autostart/app.vantrop.Vantrop.desktop"))},
        {"unset", std::nullopt, dir.filePath(QStringLiteral("home/.config/autostart/app.vantrop.Vantrop.desktop"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        environment.set("XDG_CONFIG_HOME", c.configHome);
        // Without explicit folders the item takes them from the environment, so it is made anew
        // for each case, after the variable has been set.
        auto login = makeXdgAutostart(executable);
        login->enable();
        EXPECT_TRUE(QFileInfo::exists(c.file));
        login->disable();
        EXPECT_FALSE(QFileInfo::exists(c.file));
    }
}

} // namespace
