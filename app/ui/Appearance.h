// The appearance windows are drawn in, and the process-wide theme state that views bind to.
#pragma once

#include "platform/portal/DesktopSettings.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;

class QJSEngine;

namespace vantrop {

enum class Appearance { light, dark, highContrastLight, highContrastDark };

// True for the dark appearances (the high-contrast dark one included).
constexpr bool isDark(Appearance appearance)
{
    return appearance == Appearance::dark || appearance == Appearance::highContrastDark;
}

// The appearance and motion preference of the whole process: the desktop's preference, overridden by the user's
// theme setting when one is chosen; and the desktop's interface font, which is the application's. Main thread only;
// a QML singleton (`Theme.dark`, `Theme.reduceMotion`, `Theme.fontFamily`).
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged FINAL)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY fontChanged FINAL)
public:
    // The instance of the process, created on first use and kept for its life. (No public constructor: QML would
    // make an instance of its own with it.)
    static Theme& shared();
    static Theme* create(QQmlEngine*, QJSEngine*);

    Appearance appearance() const;
    bool dark() const { return isDark(appearance()); }
    bool reduceMotion() const { return m_reduceMotion; }
    // The family of the application's font (the desktop's interface font through Qt's platform theme). Controls
    // take it explicitly: they would otherwise fall back on Qt's generic system font.
    QString fontFamily() const;
    // The height of the capitals of `font` above its baseline in logical pixels, as the face gives it (unrounded);
    // labels centre on it.
    Q_INVOKABLE qreal capHeight(const QFont& font) const;

    // Follows the desktop's colour scheme (no preference is light) and its animation switch from now on.
    void follow(platform::DesktopSettings& settings);
    void setDesktopAppearance(Appearance appearance);
    // The user's choice; nullopt follows the desktop again.
    void setOverride(std::optional<Appearance> appearance);
    void setReduceMotion(bool reduce);

Q_SIGNALS:
    void appearanceChanged();
    void reduceMotionChanged();
    void fontChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Theme() = default;

    QPointer<platform::DesktopSettings> m_settings;
    Appearance m_desktop = Appearance::light;
    std::optional<Appearance> m_override;
    bool m_reduceMotion = false;
};

} // namespace vantrop
