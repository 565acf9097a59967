#include "app/ui/UiModule.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace vantrop {

void prepareEngine(QQmlEngine& engine)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

void chooseQuickRenderer()
{
    // The windows are small cards and forms: the software renderer draws them without a GL context, which keeps the
    // resident memory small and repaints only what changed (a blinking caret). QT_QUICK_BACKEND chooses another.
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

} // namespace vantrop
