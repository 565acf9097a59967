// Vantrop.Ui comes first: its Palette must win over the Palette type of QtQuick.
import Vantrop.Ui
import QtQuick

// The pill of a snack: the message on a card-coloured capsule, with room around it for its shadow.
Item {
    id: root

    required property string text

    implicitWidth: pill.width + 24
    implicitHeight: pill.height + 24

    CardShadow {
        x: pill.x - 12
        y: pill.y - 12
        width: pill.width + 24
        height: pill.height + 24
        radius: pill.radius
        blur: Palette.shadowRadius * 2
        offsetX: Palette.shadowX
        offsetY: Palette.shadowY
        color: Palette.shadowLightColor
    }

    Rectangle {
        id: pill
        x: 12
        y: 12
        width: label.implicitWidth + 32
        height: 36
        radius: height / 2
        color: Palette.card
        border.width: 1
        border.color: Palette.border

        Text {
            id: label
            anchors.centerIn: parent
            text: root.text
            color: Palette.text
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
    }
}
