#include "app/ui/UiModule.h"

#include <QQmlEngine>

namespace vantrop {

void prepareEngine(QQmlEngine& engine)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

} // namespace vantrop
