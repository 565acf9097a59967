import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Ask

// A chip of the ask cards: its label (an optional icon before the text) on one line inside a rounded border, a
// subtle fill while pressed. Plain chips are muted, save chips in the accent colour, done chips in the saved colour
// with a dashed border and full opacity even when disabled; other disabled chips are dimmed. `usable` enables the
// chip; the item stays hoverable so that its tip shows also while it is disabled. Its text is its accessible name.
Item {
    id: root

    required property string text
    // "plain", "save" or "done".
    property string kind: "plain"
    property bool large: false
    property bool usable: true
    property string iconName: ""
    property string tip: ""

    // How the kind is drawn: {label, border (Palette names), dashed, disabledOpacity}.
    readonly property var style: AskCaptions.chip(kind)
    readonly property color labelColor: Ui.Palette[style.label]
    readonly property color borderColor: Ui.Palette[style.border]
    readonly property alias button: button

    signal clicked()

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight
    opacity: usable ? 1 : style.disabledOpacity

    T.AbstractButton {
        id: button
        anchors.fill: parent
        enabled: root.usable
        hoverEnabled: true
        activeFocusOnTab: true
        implicitWidth: Math.ceil(implicitContentWidth) + leftPadding + rightPadding
        implicitHeight: root.large ? AskCardMetrics.chipHeightLarge : AskCardMetrics.chipHeight
        leftPadding: root.large ? AskCardMetrics.chipInsetLarge : AskCardMetrics.chipInset
        rightPadding: leftPadding
        topPadding: 0
        bottomPadding: 0
        text: root.text
        font.family: Ui.Theme.fontFamily
        font.pixelSize: root.large ? AskCardMetrics.chipTextLarge : AskCardMetrics.chipText

        Accessible.role: Accessible.Button
        Accessible.name: root.text
        Accessible.description: root.tip
        Accessible.onPressAction: if (button.enabled) root.clicked()
        Keys.onReturnPressed: if (button.enabled) root.clicked()
        Keys.onEnterPressed: if (button.enabled) root.clicked()
        onClicked: root.clicked()

        background: Item {
            Rectangle {
                anchors.fill: parent
                radius: AskCardMetrics.chipRadius
                color: button.down ? Ui.Palette.subtle : "transparent"
                border.width: root.style.dashed ? 0 : Ui.Metrics.borderWidth
                border.color: root.borderColor
            }
            DashedStroke {
                anchors.fill: parent
                visible: root.style.dashed
                outline: true
                radius: AskCardMetrics.chipRadius
                dash: AskCardMetrics.doneDash
                gap: AskCardMetrics.doneGap
                color: root.borderColor
            }
            // The keyboard focus ring, just outside the chip.
            Rectangle {
                anchors.fill: parent
                anchors.margins: -Ui.Metrics.focusWidth
                radius: AskCardMetrics.chipRadius + Ui.Metrics.focusWidth
                color: "transparent"
                border.width: Ui.Metrics.focusWidth
                border.color: Ui.Palette.focusBorder
                visible: button.visualFocus
            }
        }
        contentItem: Row {
            spacing: AskCardMetrics.chipLabelSpacing
            Ui.IconView {
                visible: root.iconName !== ""
                anchors.verticalCenter: parent.verticalCenter
                icon: root.iconName
                size: AskCardMetrics.chipIcon
                color: root.labelColor
            }
            Ui.PlainLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: root.text
                textFormat: Text.PlainText
                maximumLineCount: 1
                font: button.font
                color: root.labelColor
            }
        }
    }

    HoverHandler {
        id: hover
    }
    ToolTip.visible: root.tip !== "" && hover.hovered
    ToolTip.delay: Ui.Metrics.tooltipDelay
    ToolTip.text: root.tip
}
