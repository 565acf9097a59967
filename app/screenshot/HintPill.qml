import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Screenshot

// The hint at the top of an overlay: a spinner and "recognising" while the monitor's words are read, then the
// number of words found.
Item {
    id: root

    required property bool recognizing
    required property int wordCount
    property real maxWidth: 10000

    // The spinner and the whole text side by side, and the capsule that holds them unless the monitor is narrower.
    readonly property real contentWidth: (root.recognizing ? spinner.width + ShotMetrics.hintSpacing : 0)
                                         + Math.ceil(label.implicitWidth)
    readonly property real capsuleWidth: Math.min(root.contentWidth + 2 * ShotMetrics.hintSidePadding,
                                                  root.maxWidth - 2 * ShotMetrics.hintMargin)

    implicitWidth: capsuleWidth + 2 * ShotMetrics.hintMargin
    implicitHeight: ShotMetrics.hintHeight + 2 * ShotMetrics.hintMargin

    Ui.CardShadow {
        x: 0
        y: 0
        width: root.width
        height: root.height
        radius: ShotMetrics.hintHeight / 2
        blur: Ui.Palette.shadow.radius * 2
        offsetX: Ui.Palette.shadow.x
        offsetY: Ui.Palette.shadow.y
        color: Ui.Palette.shadow.lightColor
    }

    Ui.Capsule {
        id: capsule
        x: ShotMetrics.hintMargin
        y: ShotMetrics.hintMargin
        width: root.capsuleWidth
        height: ShotMetrics.hintHeight
        color: Ui.Palette.card
        borderColor: "transparent"

        Row {
            id: content
            anchors.centerIn: parent
            spacing: ShotMetrics.hintSpacing

            Ui.Spinner {
                id: spinner
                anchors.verticalCenter: parent.verticalCenter
                visible: root.recognizing
            }

            Ui.PlainLabel {
                id: label
                objectName: "hintText"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, root.capsuleWidth - 2 * ShotMetrics.hintSidePadding
                                               - (root.recognizing ? spinner.width + ShotMetrics.hintSpacing : 0))
                elide: Text.ElideRight
                text: root.recognizing ? Ui.L.text("shot.recognizing")
                                       : Ui.L.text("shot.ready", {count: String(root.wordCount)})
                color: Ui.Palette.text
                font.family: Ui.Theme.fontFamily
                font.pixelSize: ShotMetrics.hintText
            }
        }
    }
}
