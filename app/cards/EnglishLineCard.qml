import QtQuick
import QtQuick.Layouts
import Vantrop.Ui as Ui
import Vantrop.Cards

// One English line of a follow-up answer in a bordered box: the line, its copy button and, when it may be written
// back, its replace button.
Rectangle {
    id: card

    required property string line
    property bool replaceable: false

    signal copy()
    signal replace()

    implicitHeight: row.implicitHeight + CardMetrics.lineCardInsetTop + CardMetrics.lineCardInsetBottom
    radius: CardMetrics.boxRadius
    color: "transparent"
    border.width: Ui.Metrics.borderWidth
    border.color: Ui.Palette.border

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: CardMetrics.lineCardInsetLeading
        anchors.rightMargin: CardMetrics.lineCardInsetTrailing
        anchors.topMargin: CardMetrics.lineCardInsetTop
        anchors.bottomMargin: CardMetrics.lineCardInsetBottom
        spacing: CardMetrics.lineCardSpacing

        TextEdit {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: CardMetrics.lineTextGap
            text: card.line
            readOnly: true
            selectByMouse: true
            activeFocusOnPress: false
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            color: Ui.Palette.text
            selectionColor: Ui.Palette.accentSoft
            selectedTextColor: Ui.Palette.text
            font.family: Ui.Theme.fontFamily
            font.pixelSize: CardMetrics.answerText
            font.weight: Font.DemiBold
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        CardIconButton {
            Layout.alignment: Qt.AlignTop
            label: Ui.L.text("followup.copy.aria")
            tip: Ui.L.text("common.copy")
            icon.name: "copy"
            onClicked: card.copy()
        }
        Ui.VanButton {
            Layout.alignment: Qt.AlignTop
            visible: card.replaceable
            kind: Ui.VanButton.Secondary
            size: Ui.VanButton.Small
            text: Ui.L.text("check.replace")
            onClicked: card.replace()
        }
    }
}
