import QtQuick
import Vantrop.Ui as Ui

// The pill of a snack: the message on a card-coloured capsule, with room around it for its shadow.
Item {
    id: root

    required property string text

    implicitWidth: pill.width + 24
    implicitHeight: pill.height + 24

    Ui.CardShadow {
        x: pill.x - 12
        y: pill.y - 12
        width: pill.width + 24
        height: pill.height + 24
        radius: pill.radius
        blur: Ui.Palette.shadowRadius * 2
        offsetX: Ui.Palette.shadowX
        offsetY: Ui.Palette.shadowY
        color: Ui.Palette.shadowLightColor
    }

    Rectangle {
        id: pill
        x: 12
        y: 12
        width: label.implicitWidth + 32
        height: 36
        radius: height / 2
        color: Ui.Palette.card
        border.width: 1
        border.color: Ui.Palette.border

        Text {
            id: label
            anchors.centerIn: parent
            text: root.text
            color: Ui.Palette.text
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
    }
}
