/*
 * Finds and starts the program that shows a settings page on the user's desktop. A fixed table
 * maps desktop names to one command per page. settingsCommand looks the names up there and checks
 * that the program is installed; openSettingsPage launches what it returns.
 */
#include "platform/desktop/SettingsApp.h"

#include <QProcess>
#include <QStandardPaths>

namespace vantrop::platform {
namespace {

struct Candidate {
    const char* desktop; // an XDG_CURRENT_DESKTOP entry, upper case
    SettingsCommand privacy;
    SettingsCommand notifications;
};

const QList<Candidate>& candidates()
{
    // Row order is the preference order for an unknown desktop: with both gnome-control-center and
    // systemsettings installed, the former wins.
    static const QList<Candidate> list = {
        {"GNOME",
         {QStringLiteral("gnome-control-center"), {QStringLiteral("privacy")}},
         {QStringLiteral("gnome-control-center"), {QStringLiteral("notifications")}}},
        {"KDE",
         {QStringLiteral("systemsettings"), {}},
         {QStringLiteral("systemsettings"), {QStringLiteral("kcm_notifications")}}},
        {"XFCE", {QStringLiteral("xfce4-settings-manager"), {}}, {QStringLiteral("xfce4-notifyd-config"), {}}},
        {"X-CINNAMON",
         {QStringLiteral("cinnamon-settings"), {QStringLiteral("privacy")}},
         {QStringLiteral("cinnamon-settings"), {QStringLiteral("notifications")}}},
        {"MATE", {QStringLiteral("mate-control-center"), {}}, {QStringLiteral("mate-notification-properties"), {}}},
        {"LXQT", {QStringLiteral("lxqt-config"), {}}, {QStringLiteral("lxqt-config-notificationd"), {}}},
    };
    return list;
}

} // namespace

std::optional<SettingsCommand> settingsCommand(SettingsPage page, const std::optional<QString>& desktops,
                                               const std::function<bool(const QString&)>& isInstalled)
{
    const auto installed = [&](const QString& program) {
        return isInstalled ? isInstalled(program) : !QStandardPaths::findExecutable(program).isEmpty();
    };
    const auto commandOf = [page](const Candidate& c) {
        return page == SettingsPage::privacy ? c.privacy : c.notifications;
    };
    // An empty string in desktops still counts as given: it yields no names and leads to the
    // fallback, not to the environment.
    const QString names = desktops.value_or(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
    for (const QString& name : names.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        for (const Candidate& c : candidates()) {
            // The first name with a row settles the search: for "ubuntu:GNOME", ubuntu matches
            // nothing and GNOME decides. If its program is absent the result is nullopt, and no
            // other desktop's program is tried.
            if (name.toUpper() == QLatin1String(c.desktop))
                return installed(commandOf(c).program) ? std::optional(commandOf(c)) : std::nullopt;
        }
    }
    for (const Candidate& c : candidates()) {
        if (installed(commandOf(c).program))
            return commandOf(c);
    }
    return std::nullopt;
}

bool openSettingsPage(SettingsPage page)
{
    const auto command = settingsCommand(page);
    return command && QProcess::startDetached(command->program, command->arguments);
}

} // namespace vantrop::platform
