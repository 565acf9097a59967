import QtQuick
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Ask

// The floating bar that offers to undo a clear of the feed: "cleared" and the undo button on a shadowed capsule.
// `undo` is the gesture; the owner connects it.
Item {
    id: root

    signal undo()

    implicitWidth: bar.width + 2 * AskTabMetrics.undoMargin
    implicitHeight: bar.height + 2 * AskTabMetrics.undoMargin

    Accessible.role: Accessible.Grouping
    Accessible.name: label.text

    Ui.CardShadow {
        x: bar.x - AskTabMetrics.undoMargin
        y: bar.y - AskTabMetrics.undoMargin
        width: bar.width + 2 * AskTabMetrics.undoMargin
        height: bar.height + 2 * AskTabMetrics.undoMargin
        radius: AskTabMetrics.undoRadius
        blur: Ui.Palette.shadow.radius * 2
        offsetX: Ui.Palette.shadow.x
        offsetY: Ui.Palette.shadow.y
        color: Ui.Palette.shadow.color
    }

    Rectangle {
        id: bar
        x: AskTabMetrics.undoMargin
        y: AskTabMetrics.undoMargin
        width: Math.ceil(row.implicitWidth) + 2 * AskTabMetrics.undoInsetH
        height: AskTabMetrics.undoHeight
        radius: AskTabMetrics.undoRadius
        color: Ui.Palette.floating
        border.width: Ui.Metrics.borderWidth
        border.color: Ui.Palette.floatingBorder

        Row {
            id: row
            anchors.centerIn: parent
            spacing: AskTabMetrics.undoSpacing

            Ui.PlainLabel {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                text: Ui.L.text("ask.cleared")
                color: Ui.Palette.text
                font.family: Ui.Theme.fontFamily
                font.pixelSize: AskTabMetrics.undoText
                font.weight: Font.DemiBold
            }

            T.AbstractButton {
                id: undoButton
                anchors.verticalCenter: parent.verticalCenter
                text: Ui.L.text("ask.clear.undo")
                implicitWidth: implicitContentWidth
                implicitHeight: implicitContentHeight
                hoverEnabled: true
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: undoButton.clicked()
                Keys.onReturnPressed: undoButton.clicked()
                Keys.onEnterPressed: undoButton.clicked()
                onClicked: root.undo()
                contentItem: Ui.PlainLabel {
                    text: undoButton.text
                    color: Ui.Palette.accent
                    opacity: undoButton.down ? 0.7 : 1
                    font.family: Ui.Theme.fontFamily
                    font.pixelSize: AskTabMetrics.undoText
                    font.weight: Font.DemiBold
                }
                background: Rectangle {
                    x: -Ui.Metrics.focusWidth
                    y: -Ui.Metrics.focusWidth
                    width: undoButton.width + 2 * Ui.Metrics.focusWidth
                    height: undoButton.height + 2 * Ui.Metrics.focusWidth
                    radius: Ui.Metrics.radiusSmall
                    color: "transparent"
                    border.width: undoButton.visualFocus ? Ui.Metrics.focusWidth : 0
                    border.color: Ui.Palette.focusBorder
                }
            }
        }
    }
}
