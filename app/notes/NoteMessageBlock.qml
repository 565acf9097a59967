import QtQuick
import QtQuick.Layouts
import Vantrop.Ui as Ui
import Vantrop.Notes

// A page that is only a message: an optional spinner, the centred text and an optional primary button.
ColumnLayout {
    id: root

    property bool spinner: false
    property string text
    // No button when empty.
    property string buttonTitle

    signal activated()

    spacing: NotesMetrics.messageSpacing

    Ui.Spinner {
        Layout.alignment: Qt.AlignHCenter
        visible: root.spinner
    }
    NoteText {
        Layout.fillWidth: true
        Layout.leftMargin: NotesMetrics.messageSide
        Layout.rightMargin: NotesMetrics.messageSide
        text: root.text
        horizontalAlignment: Text.AlignHCenter
        color: Ui.Palette.textSecondary
        font.pixelSize: NotesMetrics.messageText
        extraSpacing: NotesMetrics.messageLineSpacing
    }
    Ui.VanButton {
        Layout.alignment: Qt.AlignHCenter
        visible: root.buttonTitle.length > 0
        kind: Ui.VanButton.Primary
        size: Ui.VanButton.Small
        text: root.buttonTitle
        onClicked: root.activated()
    }
}
