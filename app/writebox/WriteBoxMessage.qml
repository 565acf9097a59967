import QtQuick
import QtQuick.Layouts
import Vantrop.Ui as Ui
import Vantrop.Writebox

// A message row of the status area: an optional icon, the wrapping text and its recovery button.
RowLayout {
    id: row

    required property string text
    required property string buttonText
    property string iconName: ""
    property bool strong: false
    property bool primary: false

    signal pressed()

    spacing: WriteBoxMetrics.messageSpacing

    Ui.IconView {
        visible: row.iconName !== ""
        icon: row.iconName
        size: WriteBoxMetrics.alertIcon
        color: Ui.Palette.danger
    }
    Ui.PlainLabel {
        Layout.fillWidth: true
        text: row.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Ui.Palette.text
        font.family: Ui.Theme.fontFamily
        font.pixelSize: WriteBoxMetrics.stateText
        font.weight: row.strong ? Font.DemiBold : Font.Normal
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Ui.VanButton {
        kind: row.primary ? Ui.VanButton.Primary : Ui.VanButton.Secondary
        size: Ui.VanButton.Small
        text: row.buttonText
        onClicked: row.pressed()
    }
}
