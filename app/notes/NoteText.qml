import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Notes

// A text of the notes pages in the interface face: wraps at the width it is given, with extra space between lines.
Text {
    id: label

    // Extra space between lines, in logical pixels.
    property int extraSpacing: 0

    font.family: Ui.Theme.fontFamily
    font.pixelSize: NotesMetrics.bodyText
    color: Ui.Palette.text
    wrapMode: Text.Wrap
    textFormat: Text.PlainText
    lineHeightMode: Text.FixedHeight
    lineHeight: Math.ceil(metrics.height) + extraSpacing
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    FontMetrics {
        id: metrics
        font: label.font
    }
}
