import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Ask

// What an empty feed shows: the title and three example questions as plain text.
Column {
    id: root

    readonly property var examples: ["ask.example.1", "ask.example.2", "ask.example.3"]

    topPadding: AskTabMetrics.emptyTop
    bottomPadding: AskTabMetrics.emptyTop
    leftPadding: AskTabMetrics.emptySide
    rightPadding: AskTabMetrics.emptySide
    spacing: AskTabMetrics.emptySpacing

    Ui.PlainLabel {
        width: root.width - root.leftPadding - root.rightPadding
        text: Ui.L.text("ask.empty.title")
        wrapMode: Text.Wrap
        color: Ui.Palette.textMuted
        font.family: Ui.Theme.fontFamily
        font.pixelSize: AskTabMetrics.emptyText
    }

    Repeater {
        model: root.examples
        delegate: Ui.PlainLabel {
            required property string modelData
            width: root.width - root.leftPadding - root.rightPadding // qmllint disable unqualified
            text: Ui.L.text(modelData)
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            color: Ui.Palette.textSecondary
            font.family: Ui.Theme.fontFamily
            font.pixelSize: AskTabMetrics.emptyText
        }
    }
}
