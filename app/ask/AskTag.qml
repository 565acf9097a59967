import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Ask

// A small bordered label on one line, at its natural size.
Rectangle {
    id: tag

    required property string text

    implicitWidth: label.implicitWidth + 2 * AskCardMetrics.askTagInset
    implicitHeight: AskCardMetrics.askTagHeight
    radius: AskCardMetrics.askTagRadius
    color: "transparent"
    border.width: Ui.Metrics.borderWidth
    border.color: Ui.Palette.border

    Ui.PlainLabel {
        id: label
        anchors.centerIn: parent
        text: tag.text
        textFormat: Text.PlainText
        maximumLineCount: 1
        color: Ui.Palette.textMuted
        font.family: Ui.Theme.fontFamily
        font.pixelSize: AskCardMetrics.tagText
    }
}
