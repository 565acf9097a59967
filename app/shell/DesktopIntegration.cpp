/*
 * Turns user choices and desktop facts into forms the shell can use: a theme override, a table of
 * taken shortcuts, opened settings pages and lines of text about the system and the application.
 * The functions keep no state of their own; the theme lives in the shared Theme. A clash check
 * runs in three steps: the enabled desktop shortcuts become a map, the gesture looks for its name
 * in it, and a name that is found is localised.
 */
#include "app/shell/DesktopIntegration.h"

#include "app/ui/Appearance.h"
#include "core/foundation/ClientInfo.h"
#include "core/foundation/L.h"
#include "platform/autostart/LoginItem.h"
#include "platform/desktop/OsRelease.h"
#include "platform/desktop/SettingsApp.h"

namespace vantrop {

void applyTheme(ThemeChoice choice)
{
    switch (choice) {
    case ThemeChoice::system:
        Theme::shared().setOverride(std::nullopt);
        break;
    case ThemeChoice::light:
        Theme::shared().setOverride(Appearance::light);
        break;
    case ThemeChoice::dark:
        Theme::shared().setOverride(Appearance::dark);
        break;
    }
}

bool isDarkAppearance()
{
    return Theme::shared().dark();
}

bool launchedAsLoginItem(const QStringList& arguments)
{
    // The first argument is the program's own name and is skipped: a list holding only the
    // login-item argument gives false.
    return arguments.mid(1).contains(QLatin1String(platform::loginItemArgument));
}

SystemShortcutMap systemShortcutMap(const platform::DesktopShortcuts& shortcuts)
{
    SystemShortcutMap map;
    for (const platform::DesktopShortcut& shortcut : shortcuts.enabledShortcuts()) {
        const HotkeyGesture gesture(HotkeyModifiers(shortcut.keys.modifiers), shortcut.keys.keyCode);
        // Without this test a later shortcut on the same gesture would replace the name of the
        // earlier one.
        if (!map.contains(gesture))
            map.insert(gesture,
                       ShortcutName(QStringLiteral("shortcut.system"), {{QStringLiteral("name"), shortcut.name}}));
    }
    return map;
}

QString localisedShortcutName(const ShortcutName& name)
{
    // The fallback is prepared before the lookup, as L::text takes it as an argument; a name
    // without an "id" shows "?".
    const QString id = name.args.value(QStringLiteral("id"), QStringLiteral("?"));
    const QString fallback = L::text(QStringLiteral("shortcut.other"), {{QStringLiteral("id"), id}});
    L::Args args;
    for (auto it = name.args.cbegin(); it != name.args.cend(); ++it)
        args.insert(it.key(), it.value());
    return L::text(name.key, args, L::Fallback{fallback});
}

std::optional<QString> systemShortcutName(const HotkeyGesture& gesture, const platform::DesktopShortcuts& shortcuts)
{
    const auto name = gesture.clashName(systemShortcutMap(shortcuts));
    if (!name)
        return std::nullopt;
    return localisedShortcutName(*name);
}

std::optional<QString> systemShortcutName(const HotkeyGesture& gesture)
{
    // The temporary reader lives until the whole call has returned, so the reference passed on
    // stays valid.
    return systemShortcutName(gesture, *platform::makeDesktopShortcuts());
}

bool openPrivacySettings()
{
    return platform::openSettingsPage(platform::SettingsPage::privacy);
}

bool openNotificationSettings()
{
    return platform::openSettingsPage(platform::SettingsPage::notifications);
}

std::optional<QString> osBuildVersion(const QStringList& osReleasePaths)
{
    const QHash<QString, QString> values = platform::readOsRelease(osReleasePaths);
    QString text = values.value(QStringLiteral("PRETTY_NAME")).trimmed();
    // With both values missing only the joining space is left, which the trim turns into an empty
    // text. NAME "Foo", VERSION_ID "12" and BUILD_ID "7" end as "Foo 12 build 7"; BUILD_ID alone
    // ends as "7".
    if (text.isEmpty())
        text = (values.value(QStringLiteral("NAME")) + QLatin1Char(' ') + values.value(QStringLiteral("VERSION_ID")))
                   .trimmed();
    const QString build = values.value(QStringLiteral("BUILD_ID")).trimmed();
    if (!build.isEmpty())
        text = text.isEmpty() ? build : text + QStringLiteral(" build ") + build;
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString aboutLine()
{
    return QStringLiteral("Vantrop ") + QString::fromUtf8(ClientInfo::buildVersion) + QStringLiteral(" · ") +
           L::text(QStringLiteral("app.release"));
}

} // namespace vantrop
