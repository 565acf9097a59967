/*
 * Ties the colour sets to Theme: each set repeats its appearanceChanged as `changed`, and every
 * colour is looked up with the appearance of that moment.
 */
#include "app/ui/PaletteSets.h"

#include "app/ui/Appearance.h"

namespace vantrop {

ColorSet::ColorSet(QObject* parent) : QObject(parent)
{
    // Qt drops the connection when the set is destroyed.
    connect(&Theme::shared(), &Theme::appearanceChanged, this, &ColorSet::changed);
}

QColor ColorSet::resolve(const Palette::Color& color)
{
    return color.resolve(Theme::shared().appearance());
}

QColor ShadowStyle::color() const
{
    return Palette::cardShadow.resolve(Theme::shared().appearance());
}

} // namespace vantrop
