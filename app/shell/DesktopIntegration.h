// Small stateless helpers of the shell: the theme, the login-item launch, clashes with the desktop's shortcuts, the
// settings application, the system's build and the about line.
#pragma once

#include "capture/HotkeyGesture.h"
#include "capture/ShortcutName.h"
#include "core/foundation/AppSettings.h"
#include "platform/desktop/DesktopShortcuts.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <optional>

namespace vantrop {

// The user's theme for every window: system follows the desktop again; light and dark override it.
void applyTheme(ThemeChoice choice);
// Whether windows are drawn dark now.
bool isDarkAppearance();
// True only when the arguments (the process's unless given) hold "--login-item", the argument the autostart entry
// passes.
bool launchedAsLoginItem(const QStringList& arguments = QCoreApplication::arguments());

// The enabled desktop shortcuts by gesture, each named "shortcut.system" with its readable name as "name"; the
// first binding of a gesture wins.
SystemShortcutMap systemShortcutMap(const platform::DesktopShortcuts& shortcuts);
// The localised name of the desktop shortcut or reserved shortcut the gesture would clash with; std::nullopt when it
// is free. A name without text in any language pack reads as "shortcut.other" with its "id" (or "?").
std::optional<QString> systemShortcutName(const HotkeyGesture& gesture, const platform::DesktopShortcuts& shortcuts);
// As above, over the running desktop's shortcuts, read afresh.
std::optional<QString> systemShortcutName(const HotkeyGesture& gesture);
// The localised text of a shortcut name, with the fallback above.
QString localisedShortcutName(const ShortcutName& name);

// Open the privacy page and the notifications page of the desktop's settings application; false when none is
// installed or it did not start (nothing else is opened).
bool openPrivacySettings();
bool openNotificationSettings();

// The system's name and build for diagnostics, from os-release (paths as platform::readOsRelease takes them):
// PRETTY_NAME (else NAME and VERSION_ID), then " build " and BUILD_ID when there is one; std::nullopt when nothing
// is known.
std::optional<QString> osBuildVersion(const QStringList& osReleasePaths = {});

// "Vantrop ", the version, " · " and the "app.release" text.
QString aboutLine();

} // namespace vantrop
