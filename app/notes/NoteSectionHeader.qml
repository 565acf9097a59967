import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Notes

// The small title above a section of a list or a detail page, with the gap above it given by the caller.
Item {
    id: root

    property string title
    property int gap: NotesMetrics.detailTop

    implicitWidth: label.implicitWidth
    implicitHeight: gap + label.implicitHeight + NotesMetrics.headerGap

    Ui.PlainLabel {
        id: label
        y: root.gap
        width: root.width
        text: root.title
        wrapMode: Text.Wrap
        color: Ui.Palette.textMuted
        font.family: Ui.Theme.fontFamily
        font.pixelSize: NotesMetrics.headerText
        font.weight: Font.DemiBold
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
}
