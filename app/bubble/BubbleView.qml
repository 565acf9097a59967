import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Bubble

// A plain stand-in for the bubble: the source line, the text and the answer.
Rectangle {
    id: root

    required property CaptureViewModel viewModel
    required property bubbleMetrics metrics

    implicitWidth: metrics.width
    implicitHeight: column.implicitHeight + 24
    color: Ui.Palette.card

    Column {
        id: column

        x: 12
        y: 12
        width: root.width - 24
        spacing: 6

        Text {
            width: parent.width
            text: root.viewModel.sourceLine
            color: Ui.Palette.textSecondary
            elide: Text.ElideRight
        }
        Text {
            width: parent.width
            text: root.viewModel.normalizedText
            color: Ui.Palette.text
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            visible: root.viewModel.hasTranslation
            text: root.viewModel.translation
            color: Ui.Palette.text
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
