/*
 * Turns the settings into JSON and back, and answers from them whether and for which kinds of text
 * the auto pop-up reacts in an application. Each field travels under its own key through a
 * decodeFields and encodeFields pair, with a separate coder for the map of application entries.
 * autoPopEnabled combines the global mode, the user's entry for the application and built-in
 * identity lists; autoPopKinds is independent of the mode, so a caller needs both answers. The
 * identity lists are built once on first use and hold lower-case text, which is why the static
 * checks lower-case their argument before looking it up.
 */
#include "core/foundation/AppSettings.h"

#include "core/foundation/ClientInfo.h"

#include <QSet>

namespace vantrop {

bool UsageModes::isLearning(const std::optional<QString>& mode)
{
    // An empty optional compares unequal to every string, so no mode gives true here, and false in
    // isValid.
    return mode != work;
}

bool UsageModes::isValid(const std::optional<QString>& mode)
{
    return mode == work || mode == learning;
}

void decodeFields(const JSONFieldReader& reader, AutoPopApp& app)
{
    reader.optional("name", app.name);
    reader.optional("enabled", app.enabled);
    reader.optional("nativeToo", app.nativeToo);
    reader.optional("readable", app.readable);
    reader.optional("version", app.version);
}

// The keys must match those in decodeFields above: a key changed on one side only would be written
// but no longer read back, and the field would silently return to its default.
void encodeFields(JSONFieldWriter& writer, const AutoPopApp& app)
{
    writer.field(QStringLiteral("name"), app.name);
    writer.field(QStringLiteral("enabled"), app.enabled);
    writer.field(QStringLiteral("nativeToo"), app.nativeToo);
    writer.field(QStringLiteral("readable"), app.readable);
    writer.field(QStringLiteral("version"), app.version);
}

void JSONCoder<QMap<QString, AutoPopApp>>::decode(const JSONValue& value, QMap<QString, AutoPopApp>& out,
                                                  const JSONCodingPath& path)
{
    const OptionalRef<JSONObject> object = value.objectValue();
    // The loop below dereferences object, so this relies on fail() not returning.
    if (!object)
        path.fail(QStringLiteral("expected an object"));
    // Entries are collected in a local map and moved to out at the end, so a bad entry that throws
    // halfway leaves out as it was. On success the old content of out is replaced, not merged.
    QMap<QString, AutoPopApp> apps;
    for (const auto& [identity, entry] : object->entries()) {
        // A fresh entry for each identity: keys missing from the JSON take the struct's defaults
        // instead of values left from the previous application.
        AutoPopApp app;
        decodeJSON(entry, app, JSONCodingPath(path, identity));
        apps.insert(identity, std::move(app));
    }
    out = std::move(apps);
}

// QMap iterates in ascending key order, so equal maps set their keys in the same order, whatever
// order the entries were added in.
JSONValue JSONCoder<QMap<QString, AutoPopApp>>::encode(const QMap<QString, AutoPopApp>& apps)
{
    JSONObject object;
    for (auto it = apps.cbegin(); it != apps.cend(); ++it)
        object.setValue(encodeJSON(it.value()), it.key());
    return JSONValue(std::move(object));
}

// Fields are assigned one by one, so a throw partway leaves the earlier ones in s already changed.
// A new setting needs a line here and one in encodeFields, under the same key.
void decodeFields(const JSONFieldReader& reader, AppSettings& s)
{
    reader.optional("server", s.server);
    reader.optional("copyCopyEnabled", s.copyCopyEnabled);
    reader.optional("copyCopyPaused", s.copyCopyPaused);
    reader.optional("clipboardHotkey", s.clipboardHotkey);
    reader.optional("screenshotHotkey", s.screenshotHotkey);
    reader.optional("writeBoxHotkey", s.writeBoxHotkey);
    reader.optional("quickTranslateHotkey", s.quickTranslateHotkey);
    reader.optional("theme", s.theme);
    reader.optional("sidebarOnTop", s.sidebarOnTop);
    reader.optional("launchAtLogin", s.launchAtLogin);
    reader.optional("speechVoice", s.speechVoice);
    reader.optional("speechVoicePicked", s.speechVoicePicked);
    reader.optional("grammarWhyOpen", s.grammarWhyOpen);
    reader.optional("explainDetailLevel", s.explainDetailLevel);
    // Read as plain text without UsageModes::isValid, so an unknown mode is kept as it is and
    // counts as learning in isLearning.
    reader.optional("usageMode", s.usageMode);
    reader.optional("nativeLanguage", s.nativeLanguage);
    reader.optional("uiLanguage", s.uiLanguage);
    reader.optional("writingStats", s.writingStats);
    reader.optional("visibleDimensions", s.visibleDimensions);
    reader.optional("mainTab", s.mainTab);
    reader.optional("lastEmail", s.lastEmail);
    reader.optional("firstRunDone", s.firstRunDone);
    reader.optional("languageChosen", s.languageChosen);
    reader.optional("languagesToPush", s.languagesToPush);
    reader.optional("pendingPreferences", s.pendingPreferences);
    reader.optional("dataOwner", s.dataOwner);
    reader.optional("autoPop", s.autoPop);
    reader.optional("autoPopNative", s.autoPopNative);
    reader.optional("autoPopMixed", s.autoPopMixed);
    reader.optional("autoPopEnglish", s.autoPopEnglish);
    // Goes through the map coder above, so one malformed application entry fails the decoding of
    // the whole settings object.
    reader.optional("autoPopApps", s.autoPopApps);
    reader.optional("autoPopAgreed", s.autoPopAgreed);
}

void encodeFields(JSONFieldWriter& writer, const AppSettings& s)
{
    writer.field(QStringLiteral("server"), s.server);
    writer.field(QStringLiteral("copyCopyEnabled"), s.copyCopyEnabled);
    writer.field(QStringLiteral("copyCopyPaused"), s.copyCopyPaused);
    writer.field(QStringLiteral("clipboardHotkey"), s.clipboardHotkey);
    writer.field(QStringLiteral("screenshotHotkey"), s.screenshotHotkey);
    writer.field(QStringLiteral("writeBoxHotkey"), s.writeBoxHotkey);
    writer.field(QStringLiteral("quickTranslateHotkey"), s.quickTranslateHotkey);
    writer.field(QStringLiteral("theme"), s.theme);
    writer.field(QStringLiteral("sidebarOnTop"), s.sidebarOnTop);
    writer.field(QStringLiteral("launchAtLogin"), s.launchAtLogin);
    writer.field(QStringLiteral("speechVoice"), s.speechVoice);
    writer.field(QStringLiteral("speechVoicePicked"), s.speechVoicePicked);
    writer.field(QStringLiteral("grammarWhyOpen"), s.grammarWhyOpen);
    writer.field(QStringLiteral("explainDetailLevel"), s.explainDetailLevel);
    writer.field(QStringLiteral("usageMode"), s.usageMode);
    writer.field(QStringLiteral("nativeLanguage"), s.nativeLanguage);
    writer.field(QStringLiteral("uiLanguage"), s.uiLanguage);
    writer.field(QStringLiteral("writingStats"), s.writingStats);
    writer.field(QStringLiteral("visibleDimensions"), s.visibleDimensions);
    writer.field(QStringLiteral("mainTab"), s.mainTab);
    writer.field(QStringLiteral("lastEmail"), s.lastEmail);
    writer.field(QStringLiteral("firstRunDone"), s.firstRunDone);
    writer.field(QStringLiteral("languageChosen"), s.languageChosen);
    writer.field(QStringLiteral("languagesToPush"), s.languagesToPush);
    writer.field(QStringLiteral("pendingPreferences"), s.pendingPreferences);
    writer.field(QStringLiteral("dataOwner"), s.dataOwner);
    writer.field(QStringLiteral("autoPop"), s.autoPop);
    writer.field(QStringLiteral("autoPopNative"), s.autoPopNative);
    writer.field(QStringLiteral("autoPopMixed"), s.autoPopMixed);
    writer.field(QStringLiteral("autoPopEnglish"), s.autoPopEnglish);
    writer.field(QStringLiteral("autoPopApps"), s.autoPopApps);
    writer.field(QStringLiteral("autoPopAgreed"), s.autoPopAgreed);
}

AppSettings AppSettings::decode(const JSONValue& value)
{
    return decodeJSON<AppSettings>(value);
}

JSONValue AppSettings::encode() const
{
    return encodeJSON(*this);
}

// The global mode decides first, and an entry matters only within it. For an application whose
// entry has enabled = true the answer is false in off, and true in all and chosen.
bool AppSettings::autoPopEnabled(const QString& appIdentity) const
{
    const auto entry = autoPopApps.constFind(appIdentity);
    const bool hasEntry = entry != autoPopApps.constEnd();
    switch (autoPop) {
    case AutoPopMode::off:
        return false;
    case AutoPopMode::all:
        // An explicit choice beats the built-in exclusions in both directions: "konsole" with
        // enabled = true gets the pop-up although it is on the list. An entry without a choice,
        // such as one that only records readable, falls through to the list.
        if (hasEntry && entry->enabled)
            return *entry->enabled;
        return !isExcludedFromAutoPop(appIdentity);
    case AutoPopMode::chosen:
        // Comparing the optional with true makes "no choice" count as no; the exclusion list plays
        // no part in this mode, since the user picked the application.
        return hasEntry && entry->enabled == true;
    }
    // Each enumerator has returned by now; only a value outside the enumeration gets here.
    return false;
}

std::set<TextKind> AppSettings::autoPopKinds(const QString& appIdentity) const
{
    std::set<TextKind> kinds;
    const auto entry = autoPopApps.constFind(appIdentity);
    // nativeToo can only add to the global setting, never take away. With the defaults the result
    // is mixed and english; an entry with nativeToo = true adds native for that application alone.
    // With all switches off the set is empty.
    if (autoPopNative || (entry != autoPopApps.constEnd() && entry->nativeToo))
        kinds.insert(TextKind::native);
    if (autoPopMixed)
        kinds.insert(TextKind::mixed);
    if (autoPopEnglish)
        kinds.insert(TextKind::english);
    return kinds;
}

namespace {

// This application's identity prefix, "app.vantrop.": its identifier up to and including the last dot.
QString ownPrefix()
{
    const QString own = QString::fromLatin1(ClientInfo::bundleIdentifier).toLower();
    // The identifier must contain a dot. Without one lastIndexOf gives -1, left(0) is empty, and
    // as every string starts with the empty string, isExcludedFromAutoPop would exclude every
    // application.
    return own.left(own.lastIndexOf(QLatin1Char('.')) + 1);
}

// X11 WM_CLASS class names of terminal emulators, lower-cased.
const QSet<QString>& selectionTerminalIdentities()
{
    static const QSet<QString> identities{
        QStringLiteral("xterm"),       QStringLiteral("uxterm"),       QStringLiteral("rxvt"),
        QStringLiteral("urxvt"),       QStringLiteral("rxvt-unicode"), QStringLiteral("st"),
        QStringLiteral("st-256color"),
    };
    return identities;
}

// Also feeds excludedIdentities(), so a name added here is both treated as a terminal and kept out
// of the auto pop-up by default. Names must be lower-case, or the lookups never find them.
const QSet<QString>& terminalIdentities()
{
    static const QSet<QString> identities{
        QStringLiteral("gnome-terminal-server"),
        QStringLiteral("org.gnome.console"),
        QStringLiteral("konsole"),
        QStringLiteral("alacritty"),
        QStringLiteral("kitty"),
        QStringLiteral("terminator"),
        QStringLiteral("tilix"),
        QStringLiteral("xfce4-terminal"),
        QStringLiteral("mate-terminal"),
        QStringLiteral("lxterminal"),
        QStringLiteral("qterminal"),
        QStringLiteral("guake"),
        QStringLiteral("yakuake"),
        QStringLiteral("wezterm"),
        QStringLiteral("org.wezfurlong.wezterm"),
        QStringLiteral("ghostty"),
        QStringLiteral("foot"),
    };
    // The union makes each selection terminal a terminal emulator too, without listing it twice.
    static const QSet<QString> all = identities + selectionTerminalIdentities();
    return all;
}

// Identities that are excluded by their full name; whole families that share a beginning are
// handled by the prefixes in isExcludedFromAutoPop.
const QSet<QString>& excludedIdentities()
{
    // The lambda runs once, at the first call, so the set can be extended step by step and still
    // be const afterwards.
    static const QSet<QString> identities = [] {
        QSet<QString> set{
            // Bundle identifiers of the same kinds of program on the other desktop platform.
            QStringLiteral("com.apple.terminal"),
            QStringLiteral("com.googlecode.iterm2"),
            QStringLiteral("dev.warp.warp-stable"),
            QStringLiteral("com.github.wez.wezterm"),
            QStringLiteral("net.kovidgoyal.kitty"),
            QStringLiteral("io.alacritty"),
            QStringLiteral("com.mitchellh.ghostty"),
            QStringLiteral("com.apple.dt.xcode"),
            QStringLiteral("com.microsoft.vscode"),
            QStringLiteral("com.microsoft.vscodeinsiders"),
            QStringLiteral("com.todesktop.230313mzl4w4u92"),
            QStringLiteral("com.sublimetext.4"),
            QStringLiteral("com.panic.nova"),
            QStringLiteral("com.apple.keychainaccess"),
            QStringLiteral("com.apple.passwords"),
            QStringLiteral("com.bitwarden.desktop"),
            QStringLiteral("com.lastpass.lastpassmacdesktop"),
            QStringLiteral("com.apple.spotlight"),
            QStringLiteral("com.apple.finder"),
            QStringLiteral("com.raycast.macos"),
            QStringLiteral("com.runningwithcrayons.alfred"),
            // X11 WM_CLASS class names, lower-cased (the terminal emulators come from terminalIdentities()).
            // password managers:
            QStringLiteral("keepassxc"),
            QStringLiteral("1password"),
            QStringLiteral("bitwarden"),
            QStringLiteral("seahorse"),
            // launchers:
            QStringLiteral("rofi"),
            QStringLiteral("ulauncher"),
            QStringLiteral("albert"),
            QStringLiteral("krunner"),
            // code editors:
            QStringLiteral("code"),
            QStringLiteral("cursor"),
            QStringLiteral("sublime_text"),
            // this application:
            QStringLiteral("vantrop"),
        };
        // Lower-cased like the literals above, because it is compared with lower-cased identities.
        set.insert(QString::fromLatin1(ClientInfo::bundleIdentifier).toLower());
        set.unite(terminalIdentities());
        return set;
    }();
    return identities;
}

} // namespace

// Covers only the names in terminalIdentities(), compared whole: "XTerm" gives true, while
// "com.apple.terminal" gives false although it is excluded from the auto pop-up.
bool AppSettings::isTerminalEmulator(const QString& appIdentity)
{
    return terminalIdentities().contains(appIdentity.toLower());
}

// Whatever gives true here gives true in isTerminalEmulator as well, so code that treats the two
// groups differently has to ask this question first.
bool AppSettings::isSelectionTerminal(const QString& appIdentity)
{
    return selectionTerminalIdentities().contains(appIdentity.toLower());
}

bool AppSettings::isExcludedFromAutoPop(const QString& appIdentity)
{
    const QString identity = appIdentity.toLower();
    if (excludedIdentities().contains(identity))
        return true;
    // The prefixes must be lower-case too. Their closing dot or hyphen marks the end of a name
    // part: "com.jetbrains.pycharm" matches, "com.jetbrainsother" does not.
    static const QStringList prefixes{QStringLiteral("com.jetbrains."), QStringLiteral("com.1password."),
                                      QStringLiteral("com.agilebits."), ownPrefix(),
                                      // JetBrains IDEs on X11: "jetbrains-idea", "jetbrains-pycharm", ...
                                      QStringLiteral("jetbrains-")};
    for (const QString& prefix : prefixes) {
        if (identity.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace vantrop
