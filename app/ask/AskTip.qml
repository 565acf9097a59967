import QtQuick
import QtQuick.Layouts
import Vantrop.Ui as Ui
import Vantrop.Ask

// A tip line: the light bulb, then the text wrapping over the rest of the width.
RowLayout {
    id: tip

    required property string text

    spacing: AskCardMetrics.tipSpacing

    Ui.IconView {
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: AskCardMetrics.tipIconGap
        Layout.preferredWidth: AskCardMetrics.tipIcon
        Layout.preferredHeight: AskCardMetrics.tipIcon
        icon: "lightbulb"
        size: AskCardMetrics.tipIcon
        color: Ui.Palette.warning
    }
    Ui.PlainLabel {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        text: tip.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Ui.Palette.textSecondary
        font.family: Ui.Theme.fontFamily
        font.pixelSize: AskCardMetrics.smallText
    }
}
