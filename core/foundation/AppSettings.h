// Every user setting of the application, stored as the JSON object of settings.json.
#pragma once

#include "core/foundation/JSONCodec.h"
#include "core/foundation/L.h"
#include "core/foundation/LanguageTags.h"
#include "core/foundation/RawEnum.h"
#include "core/foundation/Servers.h"
#include "core/foundation/TextKind.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

namespace vantrop {

enum class AutoPopMode { off, all, chosen };

template <> struct RawValues<AutoPopMode> {
    static constexpr std::array<std::pair<AutoPopMode, std::string_view>, 3> table{{
        {AutoPopMode::off, "off"},
        {AutoPopMode::all, "all"},
        {AutoPopMode::chosen, "chosen"},
    }};
};

enum class ThemeChoice { system, light, dark };

template <> struct RawValues<ThemeChoice> {
    static constexpr std::array<std::pair<ThemeChoice, std::string_view>, 3> table{{
        {ThemeChoice::system, "system"},
        {ThemeChoice::light, "light"},
        {ThemeChoice::dark, "dark"},
    }};
};

// The usage modes; the stored mode itself is free text.
namespace UsageModes {
inline const QString learning = QStringLiteral("learning");
inline const QString work = QStringLiteral("work");

// False exactly for "work"; any other or no mode behaves as learning.
bool isLearning(const std::optional<QString>& mode);
// True exactly for "work" and "learning".
bool isValid(const std::optional<QString>& mode);
} // namespace UsageModes

// The auto pop-up entry of one application, keyed by its identity in AppSettings::autoPopApps.
struct AutoPopApp {
    QString name;
    std::optional<bool> enabled;    // the user's explicit choice; none means no choice
    bool nativeToo = false;         // also react to native-language text in this application
    std::optional<bool> readable;   // whether its fields could be read; none means not yet known
    std::optional<QString> version; // the application's version when readable was recorded

    bool operator==(const AutoPopApp&) const = default;
};

void decodeFields(const JSONFieldReader& reader, AutoPopApp& app);
void encodeFields(JSONFieldWriter& writer, const AutoPopApp& app);

template <> struct JSONCoder<QMap<QString, AutoPopApp>> {
    static void decode(const JSONValue& value, QMap<QString, AutoPopApp>& out, const JSONCodingPath& path);
    static JSONValue encode(const QMap<QString, AutoPopApp>& apps);
};

// The 32 settings in their stored order; JSON keys are the field names.
struct AppSettings {
    ServerChoice server = ServerChoice::prod;
    bool copyCopyEnabled = true;
    bool copyCopyPaused = false;
    QString clipboardHotkey = QStringLiteral("⇧⌘1");
    QString screenshotHotkey = QStringLiteral("⇧⌘2");
    QString writeBoxHotkey = QStringLiteral("⇧⌘Space");
    QString quickTranslateHotkey = QStringLiteral("⇧⌘0"); // empty: no quick-translate hot key
    ThemeChoice theme = ThemeChoice::system;
    bool sidebarOnTop = false;
    bool launchAtLogin = false;
    QString speechVoice = QStringLiteral("female-us-ava");
    bool speechVoicePicked = false;
    bool grammarWhyOpen = false;
    QString explainDetailLevel = QStringLiteral("medium");
    QString usageMode = QStringLiteral("learning");
    // The first supported language of the system's preferred languages at the time the value is built.
    QString nativeLanguage = LanguageTags::firstSupportedOrEnglish(L::preferredLanguages());
    QString uiLanguage = QStringLiteral("auto");
    bool writingStats = true;
    QStringList visibleDimensions{QStringLiteral("meaning"), QStringLiteral("etymology")};
    QString mainTab = QStringLiteral("translate");
    std::optional<QString> lastEmail;
    bool firstRunDone = false;
    bool languageChosen = false;
    bool languagesToPush = false;
    QStringList pendingPreferences;
    std::optional<QString> dataOwner;
    AutoPopMode autoPop = AutoPopMode::off;
    bool autoPopNative = false;
    bool autoPopMixed = true;
    bool autoPopEnglish = true;
    QMap<QString, AutoPopApp> autoPopApps; // application identity to its entry
    bool autoPopAgreed = false;

    // Decodes the JSON form: missing or null keys keep their defaults, unknown keys are ignored, and the first
    // value of the wrong type or unknown raw text throws JSONDecodeError.
    static AppSettings decode(const JSONValue& value);
    // All keys in order; lastEmail and dataOwner only when present.
    JSONValue encode() const;

    // Whether the auto pop-up is active in the application with this identity (matched exactly).
    bool autoPopEnabled(const QString& appIdentity) const;
    // The kinds of text that trigger the auto pop-up there, whatever the mode.
    std::set<TextKind> autoPopKinds(const QString& appIdentity) const;
    // Terminals, password managers, launchers, code editors and this application, matched after lower-casing.
    static bool isExcludedFromAutoPop(const QString& appIdentity);
    // Terminal emulators (X11 class names), matched after lower-casing: all take Ctrl+C as an interrupt. Those with
    // clipboard keys copy with Ctrl+Shift+C and paste with Ctrl+Shift+V; the X selection terminals bind neither.
    static bool isTerminalEmulator(const QString& appIdentity);
    // The X selection terminals (xterm, uxterm, rxvt, urxvt, st): their selection is the PRIMARY selection, and
    // they paste it with Shift+Insert.
    static bool isSelectionTerminal(const QString& appIdentity);

    bool operator==(const AppSettings&) const = default;
};

void decodeFields(const JSONFieldReader& reader, AppSettings& settings);
void encodeFields(JSONFieldWriter& writer, const AppSettings& settings);

} // namespace vantrop
