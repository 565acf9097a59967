/*
 * Tests how the shortcuts of the running desktop are read, along with the choice of its settings
 * application and the parsing of os-release files. The two text parsers turn GTK accelerators and
 * Qt key sequences into one common key combination. The KDE and GNOME readers are then run on
 * configuration written for the test, and each result is a list of action, display name and keys.
 * Text that names no usable combination is left out of the lists and is not an error.
 */
#include "platform/desktop/DesktopShortcuts.h"
#include "platform/desktop/OsRelease.h"
#include "platform/desktop/SettingsApp.h"
#include "platform/x11/KeyCodes.h"

#include "support/FileBytes.h"
#include "support/ScopedEnvironment.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantrop::platform {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// the type it prints. std::hex stays set on the stream, hence the std::dec before the key code.
void PrintTo(const KeyCombination& k, std::ostream* out)
{
    *out << "{0x" << std::hex << k.modifiers << std::dec << ", " << k.keyCode << "}";
}
void PrintTo(const DesktopShortcut& s, std::ostream* out)
{
    *out << s.action.toStdString() << " \"" << s.name.toStdString() << "\" ";
    PrintTo(s.keys, out);
}
} // namespace vantrop::platform

using namespace vantrop;
using namespace vantrop::platform;

namespace {

// The names cross over: Ctrl is held in the command bit and Super in the control bit. An
// expectation written with GestureModifier::control for the Ctrl key would compare against Super.
constexpr quint32 ctrl = GestureModifier::command;
constexpr quint32 alt = GestureModifier::option;
constexpr quint32 super = GestureModifier::control;
constexpr quint32 shift = GestureModifier::shift;

// Virtual key codes (platform/x11/KeyCodes.cpp).
constexpr quint32 keyT = 17, key1 = 18, keyQ = 12, keyLeft = 123, keyF4 = 118, keyPageUp = 116, keySpace = 49,
                  keyGrave = 50, keyComma = 43, keyPlus = 24 /* = */, keySection = 10, keyF12 = 111, keyReturn = 36;

TEST(DesktopShortcuts, GtkAcceleratorsInTheStoredForm)
{
    struct Case {
        const char* text;
        std::optional<KeyCombination> keys;
    };
    // Several spellings lead to one result: Primary, Control and Ctrl are the same modifier, Mod4
    // is Super, Prior is Page_Up, and Above_Tab is the grave key. Meta means Alt here, unlike in
    // Qt's sequences below. One unknown part rejects the whole accelerator, so "<Hyper>a" does not
    // come back as a plain "a". A key without modifiers is accepted, while modifiers without a key
    // are not.
    const Case cases[] = {
        {"<Super>Left", KeyCombination{super, keyLeft}},
        {"<Primary><Alt>t", KeyCombination{ctrl | alt, keyT}},
        {"<Control><Alt>T", KeyCombination{ctrl | alt, keyT}}, // letters in either case
        {"<Ctrl><Shift>1", KeyCombination{ctrl | shift, key1}},
        {"<Alt>F4", KeyCombination{alt, keyF4}},
        {"<Super>Page_Up", KeyCombination{super, keyPageUp}},
        {"<Super>Prior", KeyCombination{super, keyPageUp}},
        {"<Mod4>space", KeyCombination{super, keySpace}},
        {"<Super>Above_Tab", KeyCombination{super, keyGrave}},
        {"<Shift><Super>section", KeyCombination{super | shift, keySection}},
        {"F12", KeyCombination{0, keyF12}},
        {"<Meta>Return", KeyCombination{alt, keyReturn}},
        {"", std::nullopt},
        {"disabled", std::nullopt},
        {"<Hyper>a", std::nullopt},
        {"<Super>", std::nullopt},
        {"<Super", std::nullopt},
        {"<Super>KP_1", std::nullopt},
        {"<Super>XF86AudioPlay", std::nullopt},
        {"<Super>F21", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseGtkAccelerator(QString::fromUtf8(c.text)), c.keys);
    }
}

TEST(DesktopShortcuts, QtKeySequencesInTheStoredForm)
{
    struct Case {
        const char* text;
        std::optional<KeyCombination> keys;
    };
    // Meta is the Super key in this notation. A comma can be a key, as in "Ctrl+,", or separate
    // the steps of a sequence, as in "Ctrl+X, Ctrl+C"; a sequence of two steps has no single
    // combination and gives nothing.
    const Case cases[] = {
        {"Meta+Shift+Left", KeyCombination{super | shift, keyLeft}},
        {"Ctrl+Alt+T", KeyCombination{ctrl | alt, keyT}},
        {"Alt+F4", KeyCombination{alt, keyF4}},
        {"Meta+PgUp", KeyCombination{super, keyPageUp}},
        {"Ctrl+,", KeyCombination{ctrl, keyComma}},
        {"Ctrl+=", KeyCombination{ctrl, keyPlus}},
        {"Meta+Space", KeyCombination{super, keySpace}},
        {"Ctrl+Q", KeyCombination{ctrl, keyQ}},
        {"Meta+§", KeyCombination{super, keySection}},
        {"Print", std::nullopt},
        {"Ctrl+X, Ctrl+C", std::nullopt},
        {"Num+Ctrl+1", std::nullopt},
        {"Launch (1)", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Decoding as UTF-8 matters for the section sign, which is two bytes in the source text
        // but one character in the sequence.
        EXPECT_EQ(parseQtKeySequence(QString::fromUtf8(c.text)), c.keys);
    }
}

TEST(DesktopShortcuts, KdeGlobalShortcutsFromTheConfigFile)
{
    QTemporaryDir home;
    // A value holds the active keys, the default keys and a display name, parted by commas; only
    // the active keys count. The file itself contains a backslash and a "t" between alternatives,
    // which the reader takes as a tab. In "Broken" the comma key is cut off as a separator,
    // leaving "Ctrl+" without a key, so the action is dropped. The line that starts with "#" is a
    // comment despite its equals sign.
    ASSERT_TRUE(test::writeBytes(home.filePath(QStringLiteral("kglobalshortcutsrc")),
                                 "[ActivityManager]\n"
                                 "_k_friendly_name=Activity Manager\n"
                                 "switch-to-activity-x=none,none,Switch to activity \"x\"\n"
                                 "\n[kwin]\n"
                                 "Window Close=Alt+F4,Alt+F4,Close Window\n"
                                 "Switch to Desktop 1=Ctrl+F1\\tMeta+1,Ctrl+F1,Switch to Desktop 1\n"
                                 "Expose=Ctrl+F9,Ctrl+F9,\n"
                                 "Broken=Ctrl+,,Ctrl+,,Has a comma key\n"
                                 "# a comment=Ctrl+Q,none,Not read\n"
                                 "\n[services][org.kde.konsole.desktop]\n"
                                 "_launch=Ctrl+Alt+T\n"));
    // The comparison includes the order, which is that of the file. Two alternatives give two
    // entries with the same action, the empty display name of "Expose" falls back to the action's
    // own name, and nested groups are joined with slashes, the inner one serving as the name.
    const QList<DesktopShortcut> expected = {
        {QStringLiteral("kwin/Window Close"), QStringLiteral("Close Window"), {alt, keyF4}},
        {QStringLiteral("kwin/Switch to Desktop 1"), QStringLiteral("Switch to Desktop 1"), {ctrl, 122 /* F1 */}},
        {QStringLiteral("kwin/Switch to Desktop 1"), QStringLiteral("Switch to Desktop 1"), {super, key1}},
        {QStringLiteral("kwin/Expose"), QStringLiteral("Expose"), {ctrl, 101 /* F9 */}},
        {QStringLiteral("services/org.kde.konsole.desktop/_launch"),
         QStringLiteral("org.kde.konsole.desktop"),
         {ctrl | alt, keyT}},
    };
    EXPECT_EQ(makeKdeShortcuts(home.path())->enabledShortcuts(), expected);
    // A folder without the file gives an empty list, not a failure.
    EXPECT_TRUE(makeKdeShortcuts(home.filePath(QStringLiteral("missing")))->enabledShortcuts().isEmpty());
}

// GNOME's bindings through real GSettings: the installed wm schema over a keyfile backend, and a media-keys schema
// of our own (the real one comes with the settings daemon, which the test machine lacks) compiled for the test.
class GnomeShortcutsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Nothing creates this file in advance. A test that does not write it sees the defaults of the
    // schemas.
    QString keyfile = dir.filePath(QStringLiteral("settings.ini"));

    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running, so a machine without the
        // compiler reports a skip and not a failure.
        if (QStandardPaths::findExecutable(QStringLiteral("glib-compile-schemas")).isEmpty())
            GTEST_SKIP() << "glib-compile-schemas is missing";
        // The custom-keybinding schema has no path of its own: it is relocatable and gets opened
        // once for each path listed in custom-keybindings. The volume-step key is an integer,
        // there to show that keys which hold no accelerators are passed over. Angle brackets
        // inside the defaults are written as entities because the file is XML.
        ASSERT_TRUE(test::writeBytes(dir.filePath(QStringLiteral("media-keys.gschema.xml")), R"(<schemalist>
  <schema id="org.gnome.settings-daemon.plugins.media-keys" path="/org/gnome/settings-daemon/plugins/media-keys/">
    <key name="custom-keybindings" type="as"><default>[]</default><summary>Custom keybindings</summary></key>
    <key name="screensaver" type="as"><default>['&lt;Super&gt;l']</default><summary>Lock screen</summary></key>
    <key name="volume-step" type="i"><default>6</default><summary>Volume step</summary></key>
  </schema>
  <schema id="org.gnome.settings-daemon.plugins.media-keys.custom-keybinding">
    <key name="name" type="s"><default>''</default></key>
    <key name="command" type="s"><default>''</default></key>
    <key name="binding" type="s"><default>''</default></key>
  </schema>
</schemalist>
)"));
        // The compiler puts its result into the same folder, which is the one read() hands to the
        // reader.
        ASSERT_EQ(QProcess::execute(QStringLiteral("glib-compile-schemas"), {dir.path()}), 0);
    }

    // A new reader is made on each call, so the key file has to be written before it.
    QList<DesktopShortcut> read() const { return makeGnomeShortcuts(dir.path(), keyfile)->enabledShortcuts(); }

    // The slash after the schema name is needed: "media-keys" is also the beginning of
    // "media-keys.custom-keybinding", and without the slash the custom bindings would be counted
    // among the media keys.
    static QList<DesktopShortcut> from(const QList<DesktopShortcut>& all, const QString& schema)
    {
        QList<DesktopShortcut> out;
        for (const DesktopShortcut& s : all) {
            if (s.action.startsWith(schema + QLatin1Char('/')))
                out.append(s);
        }
        return out;
    }
};

TEST_F(GnomeShortcutsTest, UserValuesDefaultsAndCustomBindings)
{
    // Groups are settings paths without their outer slashes, and values are GVariant text; "@as"
    // gives the type that an empty array cannot show. Of the two values for "close" only the first
    // is a combination. "not a path" lacks the slashes GSettings demands of a path, and
    // "/custom/none/" has an empty binding, so only the terminal remains of the three custom
    // entries.
    ASSERT_TRUE(test::writeBytes(keyfile, "[org/gnome/desktop/wm/keybindings]\n"
                                          "close=['<Super>q', 'disabled']\n"
                                          "switch-to-workspace-1=@as []\n"
                                          "\n[org/gnome/settings-daemon/plugins/media-keys]\n"
                                          "custom-keybindings=['/custom/term/', 'not a path', '/custom/none/']\n"
                                          "\n[custom/term]\n"
                                          "name='Terminal'\nbinding='<Primary><Alt>t'\n"
                                          "\n[custom/none]\n"
                                          "name='Nothing'\nbinding=''\n"));
    const QList<DesktopShortcut> all = read();
    const QList<DesktopShortcut> wm = from(all, QStringLiteral("org.gnome.desktop.wm.keybindings"));
    // An action can have several combinations, each an entry of its own, so the lookup returns a
    // list.
    const auto find = [&](const QString& action) {
        QList<DesktopShortcut> out;
        for (const DesktopShortcut& s : wm) {
            if (s.action == QStringLiteral("org.gnome.desktop.wm.keybindings/") + action)
                out.append(s);
        }
        return out;
    };
    // The user's value replaces the default; an empty list switches the action off; summaries name the actions.
    EXPECT_EQ(find(QStringLiteral("close")),
              (QList<DesktopShortcut>{{QStringLiteral("org.gnome.desktop.wm.keybindings/close"),
                                       QStringLiteral("Close window"),
                                       {super, keyQ}}}));
    EXPECT_TRUE(find(QStringLiteral("switch-to-workspace-1")).isEmpty());
    // Untouched keys keep the schema's defaults, every alternative of them.
    const QList<DesktopShortcut> left = find(QStringLiteral("switch-to-workspace-left"));
    // The defaults come from the schema installed on the machine, so the check looks for one known
    // combination and leaves the others open.
    ASSERT_FALSE(left.isEmpty());
    EXPECT_TRUE(std::any_of(left.cbegin(), left.cend(), [](const DesktopShortcut& s) {
        return s.keys == KeyCombination{ctrl | alt, keyLeft};
    }));

    // Comparing the whole list also shows that volume-step and custom-keybindings added no
    // entries.
    const QList<DesktopShortcut> media = from(all, QStringLiteral("org.gnome.settings-daemon.plugins.media-keys"));
    EXPECT_EQ(media,
              (QList<DesktopShortcut>{{QStringLiteral("org.gnome.settings-daemon.plugins.media-keys/screensaver"),
                                       QStringLiteral("Lock screen"),
                                       {super, 37 /* L */}}}));
    // The action of a custom binding is the schema, a slash and the settings path. The path starts
    // with a slash itself, hence the two in a row.
    const QList<DesktopShortcut> custom =
        from(all, QStringLiteral("org.gnome.settings-daemon.plugins.media-keys.custom-keybinding"));
    EXPECT_EQ(custom,
              (QList<DesktopShortcut>{
                  {QStringLiteral("org.gnome.settings-daemon.plugins.media-keys.custom-keybinding//custom/term/"),
                   QStringLiteral("Terminal"),
                   {ctrl | alt, keyT}}}));
}

TEST_F(GnomeShortcutsTest, ACustomSchemaOfAnotherShapeIsSkippedNotFatal)
{
    // A settings daemon whose custom binding schema lacks "binding" (GSettings aborts on a missing key).
    QTemporaryDir other;
    ASSERT_TRUE(test::writeBytes(other.filePath(QStringLiteral("media-keys.gschema.xml")), R"(<schemalist>
  <schema id="org.gnome.settings-daemon.plugins.media-keys" path="/org/gnome/settings-daemon/plugins/media-keys/">
    <key name="custom-keybindings" type="as"><default>['/custom/a/']</default></key>
  </schema>
  <schema id="org.gnome.settings-daemon.plugins.media-keys.custom-keybinding">
    <key name="name" type="s"><default>'A'</default></key>
    <key name="accel" type="s"><default>'&lt;Super&gt;a'</default></key>
  </schema>
</schemalist>
)"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("glib-compile-schemas"), {other.path()}), 0);
    // The key file does not exist in this test, so the default list with "/custom/a/" applies and
    // the reader really gets to the schema without "binding". The window manager's shortcuts must
    // still arrive.
    const QList<DesktopShortcut> all = makeGnomeShortcuts(other.path(), keyfile)->enabledShortcuts();
    EXPECT_TRUE(from(all, QStringLiteral("org.gnome.settings-daemon.plugins.media-keys.custom-keybinding")).isEmpty());
    EXPECT_FALSE(from(all, QStringLiteral("org.gnome.desktop.wm.keybindings")).isEmpty());
}

TEST_F(GnomeShortcutsTest, SchemasThatAreNotInstalledAreSkipped)
{
    // Neither the shell's nor mutter's schema is installed here; the wm one is.
    const QList<DesktopShortcut> all = makeGnomeShortcuts({}, keyfile)->enabledShortcuts();
    EXPECT_FALSE(from(all, QStringLiteral("org.gnome.desktop.wm.keybindings")).isEmpty());
    // Without an extra schema folder, the media-keys schema compiled by the fixture is out of the
    // reader's reach.
    EXPECT_TRUE(from(all, QStringLiteral("org.gnome.settings-daemon.plugins.media-keys")).isEmpty());
}

TEST(DesktopShortcuts, TheRunningDesktopChoosesTheReader)
{
    QTemporaryDir home;
    test::ScopedEnvironment environment;
    environment.set("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    ASSERT_TRUE(test::writeBytes(home.filePath(QStringLiteral("kglobalshortcutsrc")),
                                 "[kwin]\nWindow Close=Alt+F4,Alt+F4,Close Window\n"));
    // The name of the desktop picks the reader. A desktop without one, or an empty name, still
    // gives an object that can be called and returns an empty list, so callers need no null check
    // for these.
    EXPECT_EQ(makeDesktopShortcuts(QStringLiteral("KDE"))->enabledShortcuts().size(), 1);
    EXPECT_TRUE(makeDesktopShortcuts(QStringLiteral("XFCE"))->enabledShortcuts().isEmpty());
    EXPECT_TRUE(makeDesktopShortcuts(QString())->enabledShortcuts().isEmpty());
}

TEST(SettingsApp, TheDesktopsOwnApplicationWhenInstalled)
{
    struct Case {
        const char* name;
        const char* desktops;
        QStringList installed;
        SettingsPage page;
        std::optional<SettingsCommand> command;
    };
    const QStringList everything{QStringLiteral("gnome-control-center"), QStringLiteral("systemsettings"),
                                 QStringLiteral("xfce4-settings-manager"), QStringLiteral("xfce4-notifyd-config")};
    // The desktop value can be a list with colons, and "ubuntu:GNOME" is recognised by its second
    // part. A known desktop whose own application is missing gets no command, even with another
    // desktop's application installed; only an unrecognised one falls back to what is there. The
    // Xfce command takes no page argument because its program is the notification settings itself.
    const Case cases[] = {
        {"GNOME privacy", "ubuntu:GNOME", everything, SettingsPage::privacy,
         SettingsCommand{QStringLiteral("gnome-control-center"), {QStringLiteral("privacy")}}},
        {"GNOME notifications", "GNOME", everything, SettingsPage::notifications,
         SettingsCommand{QStringLiteral("gnome-control-center"), {QStringLiteral("notifications")}}},
        {"KDE notifications", "KDE", everything, SettingsPage::notifications,
         SettingsCommand{QStringLiteral("systemsettings"), {QStringLiteral("kcm_notifications")}}},
        {"Xfce", "XFCE", everything, SettingsPage::notifications,
         SettingsCommand{QStringLiteral("xfce4-notifyd-config"), {}}},
        {"KDE without its application",
         "KDE",
         {QStringLiteral("gnome-control-center")},
         SettingsPage::privacy,
         std::nullopt},
        {"unknown desktop: the first installed",
         "openbox",
         {QStringLiteral("systemsettings")},
         SettingsPage::notifications,
         SettingsCommand{QStringLiteral("systemsettings"), {QStringLiteral("kcm_notifications")}}},
        {"nothing installed", "", {}, SettingsPage::privacy, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The check for installed programs is passed in, so the result depends on the case's list
        // and not on the machine.
        EXPECT_EQ(settingsCommand(c.page, QString::fromUtf8(c.desktops),
                                  [&](const QString& program) { return c.installed.contains(program); }),
                  c.command);
    }
}

TEST(OsRelease, ShellQuotingAndMalformedLines)
{
    // Quotes and backslashes follow shell rules: the file's 2026\"12\$x becomes 2026"12$x, and an
    // escaped space joins "debian x". A line is dropped when its name contains a space or is
    // empty, when a quote is not closed, or when an unquoted value has a bare space. A dropped
    // line does not stop the ones after it.
    const auto values = parseOsRelease("# comment\n"
                                       "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                                       "NAME='Debian GNU/Linux'\n"
                                       "VERSION_ID=12\n"
                                       "BUILD_ID=\"2026\\\"12\\$x\"\n"
                                       "ID=debian\\ x\n"
                                       "BAD LINE=1\n"
                                       "UNTERMINATED=\"abc\n"
                                       "TWO=words here\n"
                                       "=empty\n");
    const QHash<QString, QString> expected = {
        {QStringLiteral("PRETTY_NAME"), QStringLiteral("Debian GNU/Linux 12 (bookworm)")},
        {QStringLiteral("NAME"), QStringLiteral("Debian GNU/Linux")},
        {QStringLiteral("VERSION_ID"), QStringLiteral("12")},
        {QStringLiteral("BUILD_ID"), QStringLiteral("2026\"12$x")},
        {QStringLiteral("ID"), QStringLiteral("debian x")},
    };
    EXPECT_EQ(values, expected);

    QTemporaryDir dir;
    ASSERT_TRUE(test::writeBytes(dir.filePath(QStringLiteral("second")), "ID=second\n"));
    // The paths are tried in the order given and a missing file is passed over. If none can be
    // read, the result is empty.
    EXPECT_EQ(readOsRelease({dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("second"))}),
              (QHash<QString, QString>{{QStringLiteral("ID"), QStringLiteral("second")}}));
    EXPECT_TRUE(readOsRelease({dir.filePath(QStringLiteral("missing"))}).isEmpty());
}

} // namespace
