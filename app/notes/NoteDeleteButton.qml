import QtQuick
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Notes

// The two-step delete of a detail page: outlined red, then filled red while `confirming` (the model arms it and
// gives the label of each state). The button only reports the click.
T.Button {
    id: control

    property bool confirming: false

    readonly property color labelColor: confirming ? Ui.Palette.button.deleteText : NotesPalette.wrong
    readonly property color fillColor: down ? (confirming ? Ui.Palette.danger : Ui.Palette.subtle)
                                            : (confirming ? Ui.Palette.error : Ui.Palette.window)
    readonly property color borderColor: confirming ? "transparent" : Ui.Palette.borderStrong

    implicitWidth: Math.ceil(implicitContentWidth) + leftPadding + rightPadding
    implicitHeight: NotesMetrics.deleteHeight
    leftPadding: NotesMetrics.deletePadding
    rightPadding: NotesMetrics.deletePadding
    topPadding: 0
    bottomPadding: 0
    opacity: enabled ? 1 : Ui.Metrics.disabledOpacity
    font.family: Ui.Theme.fontFamily
    font.pixelSize: NotesMetrics.deleteText
    font.weight: Font.DemiBold

    Accessible.name: text
    Accessible.onPressAction: if (control.enabled) control.clicked()
    Keys.onReturnPressed: if (control.enabled) control.clicked()
    Keys.onEnterPressed: if (control.enabled) control.clicked()

    contentItem: Ui.PlainLabel {
        text: control.text
        font: control.font
        color: control.labelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: NotesMetrics.deleteRadius
        color: control.fillColor
        border.width: Ui.Metrics.borderWidth
        border.color: control.borderColor

        Rectangle {
            anchors.fill: parent
            anchors.margins: -Ui.Metrics.focusWidth - 1
            radius: parent.radius + Ui.Metrics.focusWidth + 1
            color: "transparent"
            border.width: Ui.Metrics.focusWidth
            border.color: Ui.Palette.focusBorder
            visible: control.visualFocus
        }
    }
}
