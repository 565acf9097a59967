import QtQuick
import Vantrop.Ui as Ui

// The pill of a snack: the message on a card-coloured capsule, with room around it for its shadow. In a window cut
// to the capsule (`cutToCapsule`: no compositor draws translucency) the capsule is drawn in whole pixels, exactly
// those of the cut, and casts no shadow.
Item {
    id: root

    required property string text
    property bool cutToCapsule: false

    implicitWidth: pill.width + 2 * Ui.Metrics.snackShadowMargin
    implicitHeight: pill.height + 2 * Ui.Metrics.snackShadowMargin

    Ui.CardShadow {
        visible: !root.cutToCapsule
        x: pill.x - Ui.Metrics.snackShadowMargin
        y: pill.y - Ui.Metrics.snackShadowMargin
        width: pill.width + 2 * Ui.Metrics.snackShadowMargin
        height: pill.height + 2 * Ui.Metrics.snackShadowMargin
        radius: pill.height / 2
        blur: Ui.Palette.shadow.radius * 2
        offsetX: Ui.Palette.shadow.x
        offsetY: Ui.Palette.shadow.y
        color: Ui.Palette.shadow.lightColor
    }

    Ui.Capsule {
        id: pill
        objectName: "capsule"
        x: Ui.Metrics.snackShadowMargin
        y: Ui.Metrics.snackShadowMargin
        // Whole pixels, so that the cut and the drawing agree.
        width: Math.ceil(label.implicitWidth) + 2 * Ui.Metrics.snackSidePadding
        height: Ui.Metrics.snackHeight
        color: Ui.Palette.card
        borderColor: Ui.Palette.border
        pixelExact: root.cutToCapsule

        Ui.PlainLabel {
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
