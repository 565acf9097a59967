#include "app/ui/PaletteObject.h"

#include <QQmlEngine>

namespace vantrop {

PaletteObject* PaletteObject::create(QQmlEngine*, QJSEngine*)
{
    static PaletteObject* instance = new PaletteObject; // shared by every engine, never owned by one
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

} // namespace vantrop
