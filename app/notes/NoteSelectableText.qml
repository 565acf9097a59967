import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Notes

// A text of the notes pages the user can select with the pointer and copy; wraps at the width it is given.
TextEdit {
    font.family: Ui.Theme.fontFamily
    font.pixelSize: NotesMetrics.bodyText
    color: Ui.Palette.text
    selectionColor: Ui.Palette.accentSoft
    selectedTextColor: Ui.Palette.text
    wrapMode: TextEdit.Wrap
    textFormat: TextEdit.PlainText
    readOnly: true
    selectByMouse: true
    activeFocusOnTab: false
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
