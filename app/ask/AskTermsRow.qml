import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Write as Write
import Vantrop.Ask

// A wrapping row of key terms after its heading: each term in a bordered box (its tip the gloss and the term hint),
// with its star in the learning mode. `items` are {english, tip, saved}; a term's box reports its English text through
// `open`, its star through `star`.
Write.WrapLayout {
    id: row

    required property var items
    required property bool learning

    signal open(string english)
    signal star(string english)

    spacing: AskCardMetrics.termsSpacing
    lineSpacing: AskCardMetrics.termsSpacing

    Ui.PlainLabel {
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

            T.AbstractButton {
                id: box
                implicitWidth: Math.ceil(implicitContentWidth) + 2 * AskCardMetrics.termInset
                implicitHeight: AskCardMetrics.termHeight
                leftPadding: AskCardMetrics.termInset
                rightPadding: AskCardMetrics.termInset
                topPadding: 0
                bottomPadding: 0
                hoverEnabled: true
                activeFocusOnTab: true
                text: term.modelData.english
                font.family: Ui.Theme.fontFamily
                font.pixelSize: AskCardMetrics.smallText
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.description: term.modelData.tip
                Accessible.onPressAction: box.clicked()
                Keys.onReturnPressed: box.clicked()
                Keys.onEnterPressed: box.clicked()
                onClicked: term.owner.open(term.modelData.english)
                Ui.PlainToolTip {
                    visible: box.hovered
                    text: term.modelData.tip
                }
                background: Rectangle {
                    radius: AskCardMetrics.termRadius
                    color: box.down ? Ui.Palette.subtle : "transparent"
                    border.width: box.visualFocus ? Ui.Metrics.focusWidth : Ui.Metrics.borderWidth
                    border.color: box.visualFocus ? Ui.Palette.focusBorder : Ui.Palette.borderStrong
                }
                contentItem: Ui.PlainLabel {
                    text: box.text
                    font: box.font
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    verticalAlignment: Text.AlignVCenter
                    color: Ui.Palette.text
                }
            }
            AskStar {
                visible: term.owner.learning
                anchors.verticalCenter: parent.verticalCenter
                saved: term.modelData.saved
                busy: term.modelData.starring === true
                onActivated: term.owner.star(term.modelData.english)
            }
        }
    }
}
