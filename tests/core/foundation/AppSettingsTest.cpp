/*
 * Pins down the stored form of the settings and the rules read from them. Settings travel from an
 * object through encode() to JSON text and back through the parser and decode(), where absent keys
 * take defaults and one wrong value rejects the whole document. The later tests cover the
 * automatic pop-up, where a mode, an entry per application and a built-in exclusion list together
 * decide whether it appears and for which kinds of text. The default native language depends on
 * the system's languages, which is process-wide state, so tests that check it fix those languages
 * before building any settings.
 */
#include "core/foundation/AppSettings.h"

#include "core/foundation/JSONParser.h"

#include <gtest/gtest.h>

using namespace vantrop;

namespace {

// Fixes the system's preferred languages for one test.
struct PreferredLanguages {
    // The lambda keeps its own copy of the list, so the provider does not depend on the argument's
    // lifetime. The provider is shared by the whole process, and the destructor clears it so that
    // later tests do not see this list.
    explicit PreferredLanguages(QStringList languages)
    {
        L::setPreferredLanguagesProvider([languages] { return languages; });
    }
    ~PreferredLanguages() { L::setPreferredLanguagesProvider({}); }
};

AppSettings decodeText(const char* json)
{
    return AppSettings::decode(JSONParser::parse(json));
}

} // namespace

TEST(AppSettings, DefaultsEncodeAsThirtyKeysInOrder)
{
    // French is passed over as unsupported, then pt-PT matches as "pt-BR". English comes later in
    // the list, so the order of preference decides and not the exactness of the match.
    PreferredLanguages preferred({"fr-FR", "pt-PT", "en"});
    const AppSettings defaults;
    EXPECT_EQ(defaults.nativeLanguage, QStringLiteral("pt-BR"));

    const JSONValue json = defaults.encode();
    ASSERT_TRUE(json.objectValue());
    // The order is compared too, as it is the order in which the file is written. lastEmail and
    // dataOwner are not among the keys because they hold nothing by default.
    EXPECT_EQ(
        json.objectValue()->keys(),
        QStringList(
            {"server",         "copyCopyEnabled",      "copyCopyPaused",  "clipboardHotkey",    "screenshotHotkey",
             "writeBoxHotkey", "quickTranslateHotkey", "theme",           "sidebarOnTop",       "launchAtLogin",
             "speechVoice",    "speechVoicePicked",    "grammarWhyOpen",  "explainDetailLevel", "usageMode",
             "nativeLanguage", "uiLanguage",           "writingStats",    "visibleDimensions",  "mainTab",
             "firstRunDone",   "languageChosen",       "languagesToPush", "pendingPreferences", "autoPop",
             "autoPopNative",  "autoPopMixed",         "autoPopEnglish",  "autoPopApps",        "autoPopAgreed"}));
    EXPECT_EQ(json.text(),
              QStringLiteral(R"({"server":"prod","copyCopyEnabled":true,"copyCopyPaused":false,)"
                             R"("clipboardHotkey":"⇧⌘1","screenshotHotkey":"⇧⌘2","writeBoxHotkey":"⇧⌘Space",)"
                             R"("quickTranslateHotkey":"⇧⌘0","theme":"system","sidebarOnTop":false,)"
                             R"("launchAtLogin":false,"speechVoice":"female-us-ava","speechVoicePicked":false,)"
                             R"("grammarWhyOpen":false,"explainDetailLevel":"medium","usageMode":"learning",)"
                             R"("nativeLanguage":"pt-BR","uiLanguage":"auto","writingStats":true,)"
                             R"("visibleDimensions":["meaning","etymology"],"mainTab":"translate",)"
                             R"("firstRunDone":false,"languageChosen":false,"languagesToPush":false,)"
                             R"("pendingPreferences":[],"autoPop":"off","autoPopNative":false,"autoPopMixed":true,)"
                             R"("autoPopEnglish":true,"autoPopApps":{},"autoPopAgreed":false})"));

    // Replaces the provider set above. With no supported language in the list the result is
    // English.
    PreferredLanguages unsupported({"fr", "de"});
    EXPECT_EQ(AppSettings().nativeLanguage, QStringLiteral("en"));
}

TEST(AppSettings, DecodingKeepsDefaultsForMissingOrNullKeysAndIgnoresUnknownOnes)
{
    // A supported language other than English makes it visible that a missing nativeLanguage is
    // taken from the system and not from a fixed value.
    PreferredLanguages preferred({"ko-KR"});
    EXPECT_EQ(decodeText("{}"), AppSettings());
    EXPECT_EQ(decodeText("{}").nativeLanguage, QStringLiteral("ko"));

    AppSettings expected;
    expected.launchAtLogin = true;
    EXPECT_EQ(decodeText(R"({"launchAtLogin": true, "somethingNew": [1, 2]})"), expected);
    // Null counts as missing even for a field such as theme that always has a value.
    EXPECT_EQ(decodeText(R"({"theme": null, "lastEmail": null, "dataOwner": null})"), AppSettings());
    // An empty list is a value of its own and must not be replaced by the two default dimensions.
    EXPECT_TRUE(decodeText(R"({"visibleDimensions": []})").visibleDimensions.isEmpty());

    // Free-text fields take any text; nothing is normalised here.
    const AppSettings free =
        decodeText(R"({"usageMode": "Work", "uiLanguage": "xx", "speechVoice": "robot", "quickTranslateHotkey": ""})");
    EXPECT_EQ(free.usageMode, QStringLiteral("Work"));
    EXPECT_EQ(free.uiLanguage, QStringLiteral("xx"));
    EXPECT_EQ(free.speechVoice, QStringLiteral("robot"));
    // An empty hotkey stays empty instead of going back to the default one, so a cleared shortcut
    // survives a restart.
    EXPECT_EQ(free.quickTranslateHotkey, QString());
}

// All of these are well-formed JSON; what is wrong is a type or an unknown choice. Choices are
// case-sensitive, so "Dark" fails just like "neon". A document that is null fails, although a null
// field is accepted. In the last row a valid flag and a valid entry "a" do not save the document
// from the number in entry "b".
TEST(AppSettings, OneBadValueFailsTheWholeDecoding)
{
    for (const char* json : {
             "[]",
             "null",
             R"("settings")",
             R"({"theme": "Dark"})",
             R"({"theme": "neon"})",
             R"({"server": "Prod"})",
             R"({"autoPop": "sometimes"})",
             R"({"sidebarOnTop": "yes"})",
             R"({"copyCopyEnabled": 1})",
             R"({"visibleDimensions": ["meaning", 1]})",
             R"({"visibleDimensions": "meaning"})",
             R"({"lastEmail": 5})",
             R"({"autoPopApps": []})",
             R"({"autoPopApps": {"org.gnome.gedit": 5}})",
             R"({"autoPopApps": {"org.gnome.gedit": {"enabled": "yes"}}})",
             R"({"launchAtLogin": true, "autoPopApps": {"a": {}, "b": {"version": 2}}})",
         }) {
        SCOPED_TRACE(json);
        EXPECT_THROW(decodeText(json), JSONDecodeError);
    }
}

TEST(AppSettings, AutoPopEntriesWriteOnlyWhatTheyHold)
{
    const AppSettings settings = decodeText(R"({"autoPopApps": {"org.gnome.gedit": {}}})");
    ASSERT_EQ(settings.autoPopApps.size(), 1);
    EXPECT_EQ(settings.autoPopApps.value("org.gnome.gedit"), AutoPopApp{});
    // Name and nativeToo are written even at their defaults, while enabled, readable and version
    // are left out when unset. Leaving enabled out keeps "no choice made" apart from "switched
    // off".
    EXPECT_EQ(settings.encode().member("autoPopApps")->text(),
              QStringLiteral(R"({"org.gnome.gedit":{"name":"","nativeToo":false}})"));

    // The values are given by position: name, enabled, nativeToo, readable, version. The false for
    // enabled must be written, since it is a choice and not an absence.
    const AutoPopApp full{"Text Editor", false, true, true, "46.2"};
    EXPECT_EQ(encodeJSON(full).text(),
              QStringLiteral(R"({"name":"Text Editor","enabled":false,"nativeToo":true,"readable":true,)"
                             R"("version":"46.2"})"));
}

// The values differ from the fixed defaults on purpose. A field forgotten in encode() or decode()
// would come back as its default, and the comparison at the end would miss it if the default had
// been used here.
TEST(AppSettings, EveryFieldSurvivesARoundTrip)
{
    AppSettings settings;
    settings.server = ServerChoice::local;
    settings.copyCopyEnabled = false;
    settings.copyCopyPaused = true;
    settings.clipboardHotkey = QStringLiteral("⌃⌥K");
    settings.screenshotHotkey = QStringLiteral("⇧⌘3");
    settings.writeBoxHotkey = QStringLiteral("⌘Space");
    settings.quickTranslateHotkey = QString();
    settings.theme = ThemeChoice::dark;
    settings.sidebarOnTop = true;
    settings.launchAtLogin = true;
    settings.speechVoice = QStringLiteral("system");
    settings.speechVoicePicked = true;
    settings.grammarWhyOpen = true;
    settings.explainDetailLevel = QStringLiteral("detailed");
    settings.usageMode = UsageModes::work;
    settings.nativeLanguage = QStringLiteral("vi");
    settings.uiLanguage = QStringLiteral("zh-TW");
    settings.writingStats = false;
    settings.visibleDimensions = {QStringLiteral("synonyms")};
    settings.mainTab = QStringLiteral("notes");
    settings.lastEmail = QStringLiteral("ann@example.com");
    settings.firstRunDone = true;
    settings.languageChosen = true;
    settings.languagesToPush = true;
    settings.pendingPreferences = {QStringLiteral("nativeLanguage"), QStringLiteral("usageMode")};
    settings.dataOwner = QStringLiteral("user-42");
    settings.autoPop = AutoPopMode::chosen;
    settings.autoPopNative = true;
    settings.autoPopMixed = false;
    settings.autoPopEnglish = false;
    settings.autoPopApps.insert("org.gnome.gedit", AutoPopApp{"Text Editor", true, true, false, "46.2"});
    // The second entry leaves its optional parts unset, so the round trip also shows that they
    // come back unset and not as false or empty text.
    settings.autoPopApps.insert("firefox", AutoPopApp{"Firefox", std::nullopt, false, std::nullopt, std::nullopt});
    settings.autoPopAgreed = true;

    const JSONValue json = settings.encode();
    // The thirty default keys plus lastEmail and dataOwner, which are set here.
    EXPECT_EQ(json.objectValue()->size(), 32);
    // Goes through the text and the parser rather than handing the JSON value straight back, so
    // the characters of the hotkeys are covered too.
    EXPECT_EQ(AppSettings::decode(JSONParser::parse(json.text())), settings);
}

// The mode is looked at first: off ends it. With "all", an explicit choice in the entry wins, and
// without one the exclusion list decides. With "chosen", only an entry that is switched on counts,
// and the exclusion list plays no part.
TEST(AppSettings, AutoPopRulesPerApplication)
{
    struct Case {
        const char* name;
        AutoPopMode mode;
        QMap<QString, AutoPopApp> apps;
        QString app;
        bool enabled;
    };
    // Three states are needed, as an entry can exist without a choice. Such an entry has to behave
    // like no entry at all.
    const AutoPopApp on{"", true, false, std::nullopt, std::nullopt};
    const AutoPopApp off{"", false, false, std::nullopt, std::nullopt};
    const AutoPopApp undecided{};
    // In the row about exact matching, the entry "com.apple.terminal" is switched on but the
    // application reports "com.apple.Terminal". The entry is not found, the exclusion list ignores
    // case and does match, and so the result is false.
    for (const Case& c : std::initializer_list<Case>{
             {"off ignores entries", AutoPopMode::off, {{"org.gnome.gedit", on}}, "org.gnome.gedit", false},
             {"all: any application", AutoPopMode::all, {}, "org.gnome.gedit", true},
             {"all: excluded after lower-casing", AutoPopMode::all, {}, "com.apple.Terminal", false},
             {"all: Linux terminal", AutoPopMode::all, {}, "Gnome-terminal-server", false},
             {"all: switched off", AutoPopMode::all, {{"org.gnome.gedit", off}}, "org.gnome.gedit", false},
             {"all: switched on over the exclusion", AutoPopMode::all, {{"konsole", on}}, "konsole", true},
             {"all: no choice keeps the exclusion", AutoPopMode::all, {{"konsole", undecided}}, "konsole", false},
             {"all: entries match exactly",
              AutoPopMode::all,
              {{"com.apple.terminal", on}},
              "com.apple.Terminal",
              false},
             {"chosen: no entry", AutoPopMode::chosen, {}, "org.gnome.gedit", false},
             {"chosen: no choice", AutoPopMode::chosen, {{"org.gnome.gedit", undecided}}, "org.gnome.gedit", false},
             {"chosen: switched on, even excluded", AutoPopMode::chosen, {{"kitty", on}}, "kitty", true},
             {"chosen: switched off", AutoPopMode::chosen, {{"org.gnome.gedit", off}}, "org.gnome.gedit", false},
         }) {
        SCOPED_TRACE(c.name);
        AppSettings settings;
        settings.autoPop = c.mode;
        settings.autoPopApps = c.apps;
        EXPECT_EQ(settings.autoPopEnabled(c.app), c.enabled);
    }
}

// Identities are compared without regard to case, some in full and some by their beginning. A
// prefix includes its final dot: "com.jetbrains.intellij" is excluded but "com.jetbrains" is not,
// and "org.example.jetbrains.tool" is not because the match must be at the start. An empty
// identity is not excluded.
TEST(AppSettings, DefaultExclusionByIdentityAndPrefix)
{
    struct Case {
        const char* identity;
        bool excluded;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"com.apple.terminal", true},
             {"com.jetbrains.intellij", true},
             {"COM.1PASSWORD.anything", true},
             {"com.agilebits.onepassword7", true},
             {"com.jetbrains", false},
             {"org.example.jetbrains.tool", false},
             {"app.vantrop.Vantrop", true},
             {"app.vantrop.helper", true},
             {"app.vantrop", false},
             {"vantrop", true},
             {"jetbrains-idea", true},
             {"xterm", true},
             {"Alacritty", true},
             {"kitty", true},
             {"terminator", true},
             {"tilix", true},
             {"xfce4-terminal", true},
             {"wezterm", true},
             {"keepassxc", true},
             {"1password", true},
             {"Bitwarden", true},
             {"rofi", true},
             {"ulauncher", true},
             {"albert", true},
             {"krunner", true},
             {"firefox", false},
             {"org.gnome.gedit", false},
             {"", false},
         }) {
        SCOPED_TRACE(c.identity);
        EXPECT_EQ(AppSettings::isExcludedFromAutoPop(QString::fromLatin1(c.identity)), c.excluded);
    }
}

TEST(AppSettings, AutoPopKindsFollowTheFlagsAndTheEntry)
{
    // Native text is left out by default, since autoPopNative starts as false while the other two
    // flags start as true.
    EXPECT_EQ(AppSettings().autoPopKinds("firefox"), (std::set<TextKind>{TextKind::mixed, TextKind::english}));

    AppSettings settings;
    settings.autoPopMixed = false;
    settings.autoPopEnglish = false;
    EXPECT_TRUE(settings.autoPopKinds("firefox").empty());
    // Only nativeToo is set and enabled stays undecided, so the kinds do not depend on whether the
    // pop-up is switched on for the application.
    settings.autoPopApps.insert("firefox", AutoPopApp{"Firefox", std::nullopt, true, std::nullopt, std::nullopt});
    EXPECT_EQ(settings.autoPopKinds("firefox"), std::set<TextKind>{TextKind::native});
    // Entries are found by exact name, so "Firefox" does not get what was granted to "firefox".
    EXPECT_TRUE(settings.autoPopKinds("Firefox").empty());
    // Native text is allowed by either the general flag or the entry; this application has no
    // entry and gets it from the flag alone.
    settings.autoPopNative = true;
    EXPECT_EQ(settings.autoPopKinds("org.gnome.gedit"), std::set<TextKind>{TextKind::native});
}

// The two questions differ on purpose. Any text other than exactly "work", and no text at all, is
// treated as learning, so reading a mode cannot fail. Validity is stricter and accepts just the
// two exact spellings: "Learning" behaves as learning but is not valid.
TEST(UsageModes, OnlyExactWorkIsWork)
{
    const std::optional<QString> none;
    EXPECT_FALSE(UsageModes::isLearning(QStringLiteral("work")));
    EXPECT_TRUE(UsageModes::isLearning(QStringLiteral("Work")));
    EXPECT_TRUE(UsageModes::isLearning(QStringLiteral("holiday")));
    EXPECT_TRUE(UsageModes::isLearning(none));
    EXPECT_TRUE(UsageModes::isValid(QStringLiteral("work")));
    EXPECT_TRUE(UsageModes::isValid(QStringLiteral("learning")));
    EXPECT_FALSE(UsageModes::isValid(QStringLiteral("Learning")));
    EXPECT_FALSE(UsageModes::isValid(none));
}
