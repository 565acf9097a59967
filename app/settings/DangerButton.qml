import QtQuick
import Vantrop.Ui as Ui

// A small destructive button: outlined with a red label, or filled red for the last step.
Ui.VanButton {
    id: button

    property bool filled: false

    kind: Ui.VanButton.Secondary
    size: Ui.VanButton.Small

    background: Rectangle {
        radius: Ui.Metrics.radiusControl
        color: button.filled ? (button.down ? Ui.Palette.button.deleteFillPressed : Ui.Palette.button.deleteFill)
                             : (button.down ? Ui.Palette.button.secondaryPressed : Ui.Palette.button.secondary)
        border.width: Ui.Metrics.borderWidth
        border.color: button.filled ? "transparent" : Ui.Palette.button.secondaryBorder

        // The keyboard focus ring, just outside the button.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -Ui.Metrics.focusWidth - 1
            radius: parent.radius + Ui.Metrics.focusWidth + 1
            color: "transparent"
            border.width: Ui.Metrics.focusWidth
            border.color: Ui.Palette.focusBorder
            visible: button.visualFocus
        }
    }
    contentItem: Ui.PlainLabel {
        text: button.text
        font: button.font
        color: button.filled ? Ui.Palette.button.deleteText : Ui.Palette.danger
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
