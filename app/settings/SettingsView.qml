import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Settings

// The settings form; the window sizes it. Binds and forwards.
Rectangle {
    id: root

    required property SettingsModel model

    color: Ui.Palette.window
}
