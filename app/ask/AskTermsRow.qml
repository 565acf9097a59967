import QtQuick
import QtQuick.Controls
import Vantrop.Ui as Ui
import Vantrop.Write as Write
import Vantrop.Ask

// A wrapping row of key terms after its heading: each term in a bordered box (its tip the gloss and the term hint),
// with its star in the learning mode. `items` are {english, tip, saved}; a star reports the term's English text
// through `star`.
Write.WrapLayout {
    id: row

    required property var items
    required property bool learning

    signal star(string english)

    spacing: AskCardMetrics.termsSpacing
    lineSpacing: AskCardMetrics.termsSpacing

    Text {
        height: AskCardMetrics.termHeight
        text: Ui.L.text("ask.terms")
        verticalAlignment: Text.AlignVCenter
        color: Ui.Palette.textSecondary
        font.family: Ui.Theme.fontFamily
        font.pixelSize: AskCardMetrics.smallText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Repeater {
        model: row.items
        delegate: Row {
            id: term
            required property var modelData
            // The delegate's own view of the row (a delegate reaches outside ids only through these).
            readonly property AskTermsRow owner: row // qmllint disable unqualified
            spacing: 0

            Rectangle {
                implicitWidth: english.implicitWidth + 2 * AskCardMetrics.termInset
                implicitHeight: AskCardMetrics.termHeight
                width: implicitWidth
                height: implicitHeight
                radius: AskCardMetrics.termRadius
                color: "transparent"
                border.width: Ui.Metrics.borderWidth
                border.color: Ui.Palette.borderStrong
                Accessible.role: Accessible.StaticText
                Accessible.name: term.modelData.english
                Accessible.description: term.modelData.tip

                Text {
                    id: english
                    anchors.centerIn: parent
                    text: term.modelData.english
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    color: Ui.Palette.text
                    font.family: Ui.Theme.fontFamily
                    font.pixelSize: AskCardMetrics.smallText
                }

                HoverHandler {
                    id: hover
                }
                ToolTip.visible: hover.hovered
                ToolTip.delay: Ui.Metrics.tooltipDelay
                ToolTip.text: term.modelData.tip
            }
            AskStar {
                visible: term.owner.learning
                anchors.verticalCenter: parent.verticalCenter
                saved: term.modelData.saved
                onActivated: term.owner.star(term.modelData.english)
            }
        }
    }
}
