import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Cards

// A borderless button of the cards: an optional small icon before its label, both in the label's colour; a ring
// when it has the keyboard focus; a tool tip when `tip` is set. Its label is its accessible name.
T.AbstractButton {
    id: control

    property string iconName: ""
    property int iconSize: CardMetrics.plainIcon
    property color color: Ui.Palette.textSecondary
    property string tip: ""

    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight
    padding: 0
    hoverEnabled: true
    opacity: enabled ? 1 : Ui.Metrics.disabledOpacity
    font.family: Ui.Theme.fontFamily
    font.pixelSize: Ui.Metrics.bubbleText

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.description: tip
    Accessible.onPressAction: if (control.enabled) control.clicked()

    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    contentItem: Row {
        spacing: CardMetrics.labelSpacing
        Ui.IconView {
            visible: control.iconName !== ""
            anchors.verticalCenter: parent.verticalCenter
            icon: control.iconName
            size: control.iconSize
            color: control.color
        }
        Ui.PlainLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            font: control.font
            color: control.color
        }
    }

    background: Rectangle {
        anchors.fill: parent
        anchors.margins: -Ui.Metrics.focusWidth
        radius: Ui.Metrics.radiusSmall
        color: "transparent"
        border.width: Ui.Metrics.focusWidth
        border.color: Ui.Palette.focusBorder
        visible: control.visualFocus
    }

    ToolTip.visible: tip !== "" && hovered
    ToolTip.delay: Ui.Metrics.tooltipDelay
    ToolTip.text: tip
}
