// Setting up a QML engine for the Vantrop.Ui module.
#pragma once

class QQmlEngine;

namespace vantrop {

// Lets the engine find the modules compiled into the application (qrc:/qt/qml).
void prepareEngine(QQmlEngine& engine);

} // namespace vantrop
