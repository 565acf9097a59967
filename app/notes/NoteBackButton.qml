import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Notes

// The back control of the detail pages: a small secondary button with a left chevron before its label.
Ui.VanButton {
    id: control

    kind: Ui.VanButton.Secondary
    size: Ui.VanButton.Small
    text: Ui.L.text("notes.back")

    contentItem: Item {
        implicitWidth: children[0].implicitWidth
        implicitHeight: children[0].implicitHeight
        Row {
            anchors.centerIn: parent
            spacing: NotesMetrics.backSpacing
            Ui.IconView {
                anchors.verticalCenter: parent.verticalCenter
                icon: "chevronLeft"
                size: NotesMetrics.backIcon
                color: control.labelColor
            }
            Ui.PlainLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                font: control.font
                color: control.labelColor
            }
        }
    }
}
