import QtQuick
import Vantrop.Ui as Ui

// The pill of a snack: the message on a card-coloured capsule, with room around it for its shadow.
Item {
    id: root

    required property string text

    implicitWidth: pill.width + 2 * Ui.Metrics.snackShadowMargin
    implicitHeight: pill.height + 2 * Ui.Metrics.snackShadowMargin

    Ui.CardShadow {
        x: pill.x - Ui.Metrics.snackShadowMargin
        y: pill.y - Ui.Metrics.snackShadowMargin
        width: pill.width + 2 * Ui.Metrics.snackShadowMargin
        height: pill.height + 2 * Ui.Metrics.snackShadowMargin
        radius: pill.radius
        blur: Ui.Palette.shadowRadius * 2
        offsetX: Ui.Palette.shadowX
        offsetY: Ui.Palette.shadowY
        color: Ui.Palette.shadowLightColor
    }

    Rectangle {
        id: pill
        x: Ui.Metrics.snackShadowMargin
        y: Ui.Metrics.snackShadowMargin
        width: label.implicitWidth + 2 * Ui.Metrics.snackSidePadding
        height: Ui.Metrics.snackHeight
        radius: height / 2
        color: Ui.Palette.card
        border.width: Ui.Metrics.borderWidth
        border.color: Ui.Palette.border

        Text {
            id: label
            anchors.centerIn: parent
            text: root.text
            color: Ui.Palette.text
            font.family: Ui.Theme.fontFamily
            font.pixelSize: Ui.Metrics.snackText
            font.weight: Font.DemiBold
        }
    }
}
