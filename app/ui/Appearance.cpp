/*
 * Holds one theme object for the process and turns desktop settings, the user's override and font
 * events into change signals for QML. The override wins over the desktop value, which is still
 * recorded beneath it and returns once the override is cleared. Setters compare before they emit,
 * so bindings run again only on a real change.
 */
#include "app/ui/Appearance.h"

#include <QEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QQmlEngine>

namespace vantrop {

namespace {

Appearance appearanceOf(platform::ColorScheme scheme)
{
    return scheme == platform::ColorScheme::preferDark ? Appearance::dark : Appearance::light;
}

} // namespace

Theme& Theme::shared()
{
    static Theme* instance = [] {
        auto* theme = new Theme; // lives as long as the process; engines never own it
        // The filter is installed on first use alone, so the application object has to exist by
        // then for font changes to be noticed.
        if (QCoreApplication* app = QCoreApplication::instance())
            app->installEventFilter(theme);
        return theme;
    }();
    return *instance;
}

QString Theme::fontFamily() const
{
    return QGuiApplication::font().family();
}

qreal Theme::capHeight(const QFont& font) const
{
    return QFontMetricsF(font).capHeight();
}

bool Theme::eventFilter(QObject* watched, QEvent* event)
{
    // A filter on the application object sees the events of other objects too; the check on
    // `watched` gives one signal per font change.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationFontChange)
        Q_EMIT fontChanged();
    return QObject::eventFilter(watched, event);
}

Theme* Theme::create(QQmlEngine*, QJSEngine*)
{
    Theme* theme = &shared();
    // The object is shared and outlives any engine, so an engine must not delete it.
    QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

Appearance Theme::appearance() const
{
    return m_override.value_or(m_desktop);
}

void Theme::follow(platform::DesktopSettings& settings)
{
    // Following another settings object drops the old connections, otherwise both would set the
    // theme.
    if (m_settings)
        disconnect(m_settings, nullptr, this, nullptr);
    m_settings = &settings;
    connect(&settings, &platform::DesktopSettings::colorSchemeChanged, this,
            [this](platform::ColorScheme scheme) { setDesktopAppearance(appearanceOf(scheme)); });
    connect(&settings, &platform::DesktopSettings::animationsEnabledChanged, this,
            [this](bool enabled) { setReduceMotion(!enabled); });
    // The signals report later changes; the present values have to be read once here.
    setDesktopAppearance(appearanceOf(settings.colorScheme()));
    setReduceMotion(!settings.animationsEnabled());
}

void Theme::setDesktopAppearance(Appearance appearance)
{
    const bool wasDark = dark();
    m_desktop = appearance;
    // With a dark override, a desktop change from light to dark leaves dark() true and emits
    // nothing.
    if (dark() != wasDark)
        Q_EMIT appearanceChanged();
}

void Theme::setOverride(std::optional<Appearance> appearance)
{
    const bool wasDark = dark();
    m_override = appearance;
    if (dark() != wasDark)
        Q_EMIT appearanceChanged();
}

void Theme::setReduceMotion(bool reduce)
{
    if (reduce == m_reduceMotion)
        return;
    m_reduceMotion = reduce;
    Q_EMIT reduceMotionChanged();
}

} // namespace vantrop
