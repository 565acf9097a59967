import QtQuick
import QtQuick.Layouts
import Vantrop.Ui as Ui
import Vantrop.Notes

// A titled text of a detail page; nothing at all when the text is empty or only white space. The text is shown as
// it came, spaces included.
ColumnLayout {
    id: root

    property string title
    property string text
    property color textColor: Ui.Palette.text

    visible: root.text.trim().length > 0
    spacing: 0

    NoteSectionHeader {
        Layout.fillWidth: true
        title: root.title
    }
    NoteSelectableText {
        Layout.fillWidth: true
        Layout.topMargin: NotesMetrics.textTop
        text: root.text
        color: root.textColor
    }
}
