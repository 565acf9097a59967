import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Settings

// A permission's state: the status line, and while it is missing a button that leads to granting it, where
// something can.
Row {
    id: permission

    required property bool granted
    // The name assistive technologies read with the button (the row's title).
    required property string title
    // The button's text; empty for a permission nothing here can grant.
    property string actionText: Ui.L.text("action.openSystemSettings")

    signal act()

    spacing: SettingsMetrics.permissionSpacing

    StatusLine {
        anchors.verticalCenter: parent.verticalCenter
        ok: permission.granted
        text: permission.granted ? Ui.L.text("settings.permission.granted") : Ui.L.text("settings.permission.missing")
    }
    Ui.VanButton {
        anchors.verticalCenter: parent.verticalCenter
        visible: !permission.granted && permission.actionText !== ""
        kind: Ui.VanButton.Secondary
        size: Ui.VanButton.Small
        text: permission.actionText
        Accessible.description: permission.title
        onClicked: permission.act()
    }
}
