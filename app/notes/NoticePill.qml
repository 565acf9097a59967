import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Notes

// The short message over the bottom of the notes: fades in when a text arrives and out when it is cleared, keeping
// the last text while it fades.
Rectangle {
    id: pill

    // Empty when there is no notice.
    property string text
    property string shownText

    onTextChanged: if (text.length > 0) shownText = text

    implicitWidth: Math.ceil(label.implicitWidth) + 2 * NotesMetrics.noticeInsetH
    implicitHeight: Math.ceil(label.implicitHeight) + 2 * NotesMetrics.noticeInsetV
    radius: NotesMetrics.noticeRadius
    color: Ui.Palette.card
    border.width: Ui.Metrics.borderWidth
    border.color: Ui.Palette.border
    opacity: text.length > 0 ? 1 : 0
    visible: opacity > 0
    Behavior on opacity {
        NumberAnimation {
            duration: Ui.Theme.reduceMotion ? 0 : NotesMetrics.noticeFade
            easing.type: Easing.OutQuad
        }
    }

    Accessible.role: Accessible.AlertMessage
    Accessible.name: shownText

    Ui.PlainLabel {
        id: label
        anchors.centerIn: parent
        text: pill.shownText
        color: Ui.Palette.text
        font.family: Ui.Theme.fontFamily
        font.pixelSize: NotesMetrics.noticeText
        font.weight: Font.Medium
    }
}
