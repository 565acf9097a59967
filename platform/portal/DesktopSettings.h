// The desktop's appearance and motion preferences, read from the XDG desktop portal.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace vantrop::platform {

// org.freedesktop.appearance color-scheme: 0 no preference, 1 prefer dark, 2 prefer light.
enum class ColorScheme { noPreference = 0, preferDark = 1, preferLight = 2 };

// The current values and their changes. Until the portal has answered (and without a portal) the values are the
// defaults: no colour preference, animations enabled. Main thread only.
class DesktopSettings : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual ColorScheme colorScheme() const = 0;
    // org.gnome.desktop.interface enable-animations; true when the desktop does not say.
    virtual bool animationsEnabled() const = 0;

Q_SIGNALS:
    // Emitted only when a value really changes.
    void colorSchemeChanged(vantrop::platform::ColorScheme scheme);
    void animationsEnabledChanged(bool enabled);
};

// Reads org.freedesktop.portal.Settings on the named bus ("" is the session bus) asynchronously and follows its
// SettingChanged signal.
std::unique_ptr<DesktopSettings> makePortalSettings(const QString& busName = {});

} // namespace vantrop::platform
