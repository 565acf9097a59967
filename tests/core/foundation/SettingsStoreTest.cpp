/*
 * Drives SettingsStore against real files in a temporary folder and checks both the values in
 * memory and the bytes on disk. A store reads its file when it is built, changes go through
 * update(), and save() writes them out, so most tests build a second store on the same path to see
 * what was really written. Damaged input falls back to defaults, key by key where the JSON is an
 * object, and the damaged file is set aside before a save replaces it. Failed saves return false
 * and leave the values in memory for a later attempt. The last test runs several writers against
 * one reader to check that the file moves forward only.
 */
#include "core/foundation/SettingsStore.h"

#include "core/foundation/AppPaths.h"
#include "core/foundation/JSONParser.h"
#include "core/foundation/JsonFile.h"
#include "support/FileBytes.h"
#include "support/FolderMount.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <thread>

using namespace vantrop;

namespace {

// Temporary XDG data and state folders for one test.
struct TemporaryHome {
    TemporaryHome()
    {
        // The variables have to be set before an AppPaths is built, or its paths would point at
        // the user's own folders.
        env.set("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
        env.set("XDG_STATE_HOME", QFile::encodeName(dir.filePath("state")));
    }
    // Declared before env, so the folder outlives the environment settings that point into it.
    QTemporaryDir dir;
    test::ScopedEnvironment env;
};

// A private data folder below temporary XDG folders, a fixed list of preferred languages and a captured log.
class SettingsStoreTest : public ::testing::Test {
protected:
    SettingsStoreTest()
    {
        // The default native language is derived from this list: "ja-JP" gives "ja", whatever the
        // machine running the test prefers.
        L::setPreferredLanguagesProvider([] { return QStringList{"ja-JP"}; });
    }
    // The provider is shared by the whole process, so it is cleared here to keep it from reaching
    // later tests.
    ~SettingsStoreTest() override { L::setPreferredLanguagesProvider({}); }

    QString file() const { return m_paths.settingsFile(); }

    // Puts raw bytes in place without going through the store, which lets a test start from
    // damaged content. The file is flushed and closed when the local QFile goes out of scope, so a
    // store built afterwards sees all of it. A failed assertion leaves this helper only; the
    // calling test carries on.
    void writeFile(const QByteArray& content) const
    {
        QFile out(file());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(content);
    }

    // The order of these members matters: m_home sets the environment in its constructor, and
    // m_paths is built from it next.
    TemporaryHome m_home;
    AppPaths m_paths;
    test::LogCapture m_log;
};

} // namespace

TEST_F(SettingsStoreTest, AMissingFileGivesTheDefaultsAndCreatesNothing)
{
    // Stops the test at once if the paths lie outside the temporary folder.
    ASSERT_TRUE(m_paths.root.startsWith(m_home.dir.path()));
    SettingsStore store(file());
    EXPECT_EQ(store.settings(), AppSettings());
    EXPECT_EQ(store.settings().nativeLanguage, QStringLiteral("ja"));
    EXPECT_FALSE(QFileInfo::exists(file()));
    EXPECT_FALSE(QFileInfo::exists(SettingsStore::setAsidePath(file())));
    EXPECT_TRUE(m_log.lines().isEmpty());
}

TEST_F(SettingsStoreTest, SavedSettingsLoadBackEqual)
{
    {
        SettingsStore store(file());
        store.save();
        // Defaults have to survive the trip too, before any value is changed.
        EXPECT_EQ(SettingsStore(file()).settings(), AppSettings());

        store.update([](AppSettings& s) {
            s.theme = ThemeChoice::dark;
            s.mainTab = QStringLiteral("a/b");
            s.speechVoicePicked = true;
            s.speechVoice = QStringLiteral("female-us-hd");
            s.dataOwner = QStringLiteral("user-42");
            s.autoPopApps.insert("org.gnome.gedit", AutoPopApp{"Text Editor", true, false, true, "46.2"});
        });
        store.save();
    }
    const QByteArray bytes = test::readBytes(file());
    // The slash must be stored as it is, not as "\/", and the JSON must be on one line.
    EXPECT_TRUE(bytes.contains(R"("mainTab":"a/b")")) << bytes.toStdString();
    EXPECT_FALSE(bytes.contains('\n'));
    // Settings hold personal data such as the data owner, so group and others get neither read nor
    // write access.
    EXPECT_FALSE(QFileInfo(file()).permissions().testAnyFlags(QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                              QFileDevice::ReadOther | QFileDevice::WriteOther));

    const AppSettings loaded = SettingsStore(file()).settings();
    EXPECT_EQ(loaded.theme, ThemeChoice::dark);
    EXPECT_EQ(loaded.speechVoice, QStringLiteral("female-us-hd"));
    EXPECT_EQ(loaded.dataOwner, QStringLiteral("user-42"));
    EXPECT_EQ(loaded.autoPopApps.value("org.gnome.gedit").version, QStringLiteral("46.2"));
    EXPECT_TRUE(m_log.lines().isEmpty());
}

TEST_F(SettingsStoreTest, ADamagedFileIsKeptAsBadBeforeTheFirstSaveReplacesIt)
{
    // Expected results for files with single unreadable keys: the readable keys keep their stored
    // values and the rest fall back to defaults.
    AppSettings keptOwner;
    keptOwner.lastEmail = QStringLiteral("ann@example.com");
    keptOwner.dataOwner = QStringLiteral("user-42");
    AppSettings keptAutoPop = keptOwner;
    keptAutoPop.sidebarOnTop = true;
    struct Case {
        const char* name;
        QByteArray content;
        QString logged;
        AppSettings loaded;
    };
    // Valid JSON with text where a boolean belongs, so this content counts as damaged as well and
    // gets set aside by the save below.
    const QByteArray older = R"({"launchAtLogin": "no"})";
    // In the first case the text ends after 25 bytes, just where another key should follow, hence
    // "byte 25". In the last case one wrong field inside an app entry drops the whole autoPopApps
    // value, while sidebarOnTop beside it is kept. The unreadable copyCopyPaused value is an
    // address on purpose: the log may name the key but must not show its value.
    for (const Case& c : std::initializer_list<Case>{
             {"not JSON", R"({"dataOwner": "user-42", )", "WARN settings.load Invalid JSON at byte 25: expected key",
              AppSettings()},
             {"an array", R"(["user-42"])", "WARN settings.load Cannot decode JSON: expected an object", AppSettings()},
             {"an unknown theme", R"({"lastEmail": "ann@example.com", "dataOwner": "user-42", "theme": "Neon"})",
              "WARN settings.load unreadable settings keep their defaults: theme", keptOwner},
             {"two unreadable keys",
              R"({"lastEmail": "ann@example.com", "sidebarOnTop": true, "autoPopApps": {"x": {"enabled": 1}},)"
              R"( "dataOwner": "user-42", "copyCopyPaused": "ann@example.com"})",
              "WARN settings.load unreadable settings keep their defaults: copyCopyPaused, autoPopApps", keptAutoPop},
         }) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        QFile::remove(SettingsStore::setAsidePath(file()));
        // An older damaged copy is replaced.
        writeFile(older);
        SettingsStore(file()).save();
        ASSERT_EQ(test::readBytes(SettingsStore::setAsidePath(file())), older);

        writeFile(c.content);
        SettingsStore store(file());
        EXPECT_EQ(store.settings(), c.loaded);
        EXPECT_EQ(test::readBytes(file()), c.content); // untouched until a save
        // Entry 0 comes from loading the older content above, so entry 1 belongs to this store.
        // value() gives an empty string if the line is absent, which fails the comparison instead
        // of crashing.
        EXPECT_EQ(log.lines("settings.load").value(1).toStdString(), c.logged.toStdString());

        store.update([](AppSettings& s) { s.launchAtLogin = true; });
        store.save();
        // By now the main file holds good settings. Setting it aside again would overwrite the
        // damaged original with them.
        store.save(); // the second save keeps the damaged copy
        EXPECT_EQ(test::readBytes(SettingsStore::setAsidePath(file())), c.content);
        AppSettings saved = c.loaded;
        saved.launchAtLogin = true;
        // The change is added to what could be read from the damaged file, not to plain defaults.
        EXPECT_EQ(SettingsStore(file()).settings(), saved);
        EXPECT_FALSE(log.text().contains("ann@example.com"));
        EXPECT_FALSE(log.text().contains("user-42"));
    }
}

TEST_F(SettingsStoreTest, ASaveThatCannotKeepTheDamagedFileWritesNothing)
{
    const QByteArray damaged = R"({"dataOwner": "user-42", "sidebarOnTop": "yes"})";
    writeFile(damaged);
    // A folder in the way of the damaged copy.
    ASSERT_TRUE(QDir(m_paths.root).mkpath("settings.json.bad/inside"));
    // The blocking folder has a child, so it cannot be replaced or removed as an empty folder
    // could.
    SettingsStore store(file());
    EXPECT_FALSE(store.save());
    // The damaged file is still the sole copy of its data, so it must stay until it has been set
    // aside.
    EXPECT_EQ(test::readBytes(file()), damaged);
    ASSERT_EQ(m_log.lines("settings.save").size(), 1);
    EXPECT_TRUE(m_log.lines("settings.save").first().startsWith("WARN settings.save filesystem_error"));

    ASSERT_TRUE(QDir(SettingsStore::setAsidePath(file())).removeRecursively());
    // The same store is used again: after the failed attempt it must still know that the file on
    // disk has to be kept first.
    EXPECT_TRUE(store.save());
    EXPECT_EQ(test::readBytes(SettingsStore::setAsidePath(file())), damaged);
}

TEST_F(SettingsStoreTest, OnlyKnownVoicesSurviveLoading)
{
    struct Case {
        bool picked;
        QString stored;
        QString loaded;
    };
    // Without the picked flag the stored voice is ignored, so even "female-us-hd" loads as
    // "female-us-ava". With it, the voice is normalized: "male-us-hd" and "female-gb-hd" both
    // become "female-us-hd", and an unknown name becomes "female-us-ava".
    for (const Case& c : std::initializer_list<Case>{
             {false, "system", "female-us-ava"},
             {false, "female-us-hd", "female-us-ava"},
             {true, "male-us-hd", "female-us-hd"},
             {true, "female-gb-hd", "female-us-hd"},
             {true, "female-us", "female-us-ava"},
             {true, "female-gb", "female-us-ava"},
             {true, "robot", "female-us-ava"},
             {true, "system", "system"},
             {true, "female-us-hd", "female-us-hd"},
         }) {
        SCOPED_TRACE(c.stored.toStdString());
        AppSettings settings;
        settings.speechVoicePicked = c.picked;
        settings.speechVoice = c.stored;
        // Written directly, so the stored voice reaches the file unchanged.
        JsonFile::write(settings.encode(), file());
        EXPECT_EQ(SettingsStore(file()).settings().speechVoice, c.loaded);
        // Normalizing happens in memory during loading; the file keeps the old text until
        // something is saved.
        EXPECT_EQ(JsonFile::read(file())->member("speechVoice")->stringValue(), c.stored);
    }
}

TEST_F(SettingsStoreTest, AFailingUpdateKeepsItsChangesAndFreesTheLock)
{
    SettingsStore store(file());
    // The body has no return statement, so the int result is spelled out to use the form of
    // update() that hands back a value.
    EXPECT_THROW(store.update([](AppSettings& s) -> int {
        s.sidebarOnTop = true;
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    // There is no rollback: what the callback changed before throwing stays.
    EXPECT_TRUE(store.settings().sidebarOnTop);
    // This second update would hang if the exception had left the lock held. It also shows that
    // the callback's result is passed through.
    EXPECT_EQ(store.update([](AppSettings& s) { return s.mainTab; }), QStringLiteral("translate"));
}

TEST_F(SettingsStoreTest, AFailedSaveIsLoggedAndALaterSaveWritesTheChange)
{
    SettingsStore store(file());
    store.update([](AppSettings& s) { s.firstRunDone = true; });
    // With its folder gone, the save has nowhere to write.
    ASSERT_TRUE(QDir(m_paths.root).removeRecursively());

    EXPECT_FALSE(store.save());
    EXPECT_TRUE(store.settings().firstRunDone);
    EXPECT_EQ(m_log.lines("settings.save"), QStringList({"WARN settings.save filesystem_error generic#2"}));

    // Once the folder is back, the same store writes the change it kept in memory, with no new
    // update needed.
    ASSERT_TRUE(QDir().mkpath(m_paths.root));
    EXPECT_TRUE(store.save());
    EXPECT_TRUE(SettingsStore(file()).settings().firstRunDone);
}

// On a real disk that refuses: the save answers false without throwing, the values stay in memory, the folder is
// reported once however often it fails, the file keeps its old content and no temporary file is left; once the disk
// takes writes again the next save writes the values, and a later failure is reported anew.
TEST_F(SettingsStoreTest, ARefusingDiskKeepsTheValuesReportsTheFolderOnceAndALaterSaveWrites)
{
    struct Case {
        const char* name;
        test::FolderMount::Kind kind;
    };
    for (const Case& c : std::initializer_list<Case>{{"read-only folder", test::FolderMount::Kind::readOnly},
                                                     {"full disk", test::FolderMount::Kind::tmpfs}}) {
        SCOPED_TRACE(c.name);
        const QString folder = m_paths.root;
        const QString filler = folder + QStringLiteral("/filler");
        const bool full = c.kind == test::FolderMount::Kind::tmpfs;
        std::string why;
        std::unique_ptr<test::FolderMount> disk; // the small disk that fills up
        // The small disk must be mounted before the store is built, so that the settings file
        // lives on it. Where mounting is not possible the test is skipped.
        if (full && !(disk = test::FolderMount::make(c.kind, folder, why)))
            GTEST_SKIP() << why;
        std::unique_ptr<test::FolderMount> readOnly;
        // Makes the folder refuse writes, by filling the small disk or by mounting the folder
        // read-only. It is called twice, with accept() in between.
        const auto refuse = [&] {
            if (full)
                return test::FolderMount::fill(filler);
            readOnly = test::FolderMount::make(c.kind, folder, why);
            return readOnly != nullptr;
        };
        // Undoes refuse(). The comma expression drops the read-only mount and then yields true, so
        // both branches give a bool.
        const auto accept = [&] { return full ? QFile::remove(filler) : (readOnly.reset(), true); };

        QStringList told;
        SettingsStore store(file());
        store.setSaveFailedHandler([&](const QString& where) { told.append(where); });
        // A good save first, so there is old content that the failing saves could harm.
        ASSERT_TRUE(store.save());
        const QByteArray before = test::readBytes(file());
        if (!refuse())
            GTEST_SKIP() << why;

        // Two failures in a row with different values: the folder must be reported once, and
        // "ask", the later value, must be the one written after recovery.
        for (const QString& tab : {QStringLiteral("library"), QStringLiteral("ask")}) {
            store.update([&](AppSettings& s) { s.mainTab = tab; });
            EXPECT_FALSE(store.save());
            EXPECT_EQ(store.settings().mainTab, tab);
        }
        EXPECT_EQ(told, QStringList{folder});
        EXPECT_EQ(test::readBytes(file()), before);
        // Looks for leftovers of the temporary file that a save writes beside the target.
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral("settings.json.tmp-*")}, QDir::Files), QStringList());

        ASSERT_TRUE(accept());
        EXPECT_TRUE(store.save());
        EXPECT_EQ(SettingsStore(file()).settings().mainTab, QStringLiteral("ask"));
        EXPECT_EQ(told.size(), 1);

        // The successful save in between re-armed the report, so this failure raises the count
        // from 1 to 2.
        ASSERT_TRUE(refuse());
        EXPECT_FALSE(store.save());
        EXPECT_EQ(told.size(), 2);
        accept();
    }
}

TEST_F(SettingsStoreTest, ConcurrentSavesNeverWriteAnOlderSnapshotOverANewerOne)
{
    // Every update advances a counter kept in the settings; the file must show it only moving forward.
    auto counterOf = [](const AppSettings& s) { return s.pendingPreferences.value(0).toInt(); };
    SettingsStore store(file());
    // Creates the file before the reader starts; otherwise a missing file would be counted as
    // unreadable.
    store.save();

    std::atomic<bool> done{false};
    std::atomic<int> unreadable{0};
    std::atomic<int> backwards{0};
    std::thread reader([&] {
        int last = 0;
        while (!done) {
            const std::optional<JSONValue> json = JsonFile::read(file());
            // A half-written file would fail here, so this count shows whether the file is
            // replaced in one step.
            if (!json || !json->objectValue()) {
                ++unreadable;
                continue;
            }
            const int seen = AppSettings::decode(*json).pendingPreferences.value(0).toInt();
            // Suppose one thread takes a snapshot at 5 and another at 6. If 6 reaches the disk
            // first and 5 after it, the reader sees the counter fall.
            if (seen < last)
                ++backwards;
            last = seen;
        }
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                // Reading and raising the counter happen inside one update, under its lock, so no
                // step is lost: 4 threads times 50 rounds gives 200. The empty list at the start
                // reads as 0, which makes the first stored value 1.
                store.update([&](AppSettings& s) { s.pendingPreferences = {QString::number(counterOf(s) + 1)}; });
                store.save();
            }
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    // Set after the writers have been joined, so the reader keeps checking while they run.
    done = true;
    reader.join();

    EXPECT_EQ(unreadable, 0);
    EXPECT_EQ(backwards, 0);
    EXPECT_EQ(counterOf(store.settings()), 200);
    // The final file must match memory, which also rules out a late save of an older snapshot.
    EXPECT_EQ(SettingsStore(file()).settings(), store.settings());
}
