#include "app/ui/PaletteObject.h"

#include "app/ui/Appearance.h"

#include <QQmlEngine>

namespace vantrop {

PaletteObject::PaletteObject()
{
    connect(&Theme::shared(), &Theme::appearanceChanged, this, &PaletteObject::changed);
}

PaletteObject* PaletteObject::create(QQmlEngine*, QJSEngine*)
{
    static PaletteObject* instance = new PaletteObject; // shared by every engine, never owned by one
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

QColor PaletteObject::resolve(const Palette::Color& color) const
{
    return color.resolve(Theme::shared().appearance());
}

QColor PaletteObject::shadowColor() const
{
    return Palette::cardShadow.resolve(Theme::shared().appearance());
}

} // namespace vantrop
