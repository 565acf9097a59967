import QtQuick
import QtQuick.Layouts
import Vantrop.Ui as Ui
import Vantrop.Ask

// A block of explanatory text: its lines and bullet points, with an accent bar at the leading edge.
Item {
    id: detail

    required property string text

    implicitWidth: column.implicitWidth + AskCardMetrics.detailIndent
    implicitHeight: column.implicitHeight

    AskDetailModel {
        id: lines
        text: detail.text
    }

    Rectangle {
        width: AskCardMetrics.detailBar
        height: parent.height
        color: Ui.Palette.accentSoft
    }

    ColumnLayout {
        id: column
        x: AskCardMetrics.detailIndent
        width: parent.width - AskCardMetrics.detailIndent
        spacing: AskCardMetrics.detailSpacing

        Repeater {
            model: lines.lines
            delegate: RowLayout {
                id: line
                required property var modelData
                Layout.fillWidth: true
                spacing: AskCardMetrics.detailPointSpacing
                Ui.PlainLabel {
                    Layout.alignment: Qt.AlignBaseline
                    visible: line.modelData.point
                    text: "•"
                    color: Ui.Palette.textSecondary
                    font.family: Ui.Theme.fontFamily
                    font.pixelSize: AskCardMetrics.smallText
                }
                Ui.PlainLabel {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignBaseline
                    text: line.modelData.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Ui.Palette.textSecondary
                    font.family: Ui.Theme.fontFamily
                    font.pixelSize: AskCardMetrics.smallText
                }
            }
        }
    }
}
