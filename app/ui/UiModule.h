// Setting up a QML engine for the Vantrop.Ui module.
#pragma once

class QQmlEngine;

namespace vantrop {

// Lets the engine find the modules compiled into the application (qrc:/qt/qml).
void prepareEngine(QQmlEngine& engine);

// Chooses the renderer of the Qt Quick windows; call it before the first window is made, and not before it is
// needed: choosing touches Qt Quick's scene graph code, which then stays resident in a process that sits in the tray.
void chooseQuickRenderer();

} // namespace vantrop
