import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Cards

// A plain icon button of the cards: the icon in a small square, a subtle square under the pointer or while pressed.
// Tab reaches it; Space, Enter and Return press it; its label is its accessible name, its tip the tool tip.
T.AbstractButton {
    id: control

    required property string label
    property string tip: label
    property color iconColor: Ui.Palette.textSecondary

    text: label
    display: T.AbstractButton.IconOnly
    hoverEnabled: true
    implicitWidth: CardMetrics.iconButton
    implicitHeight: CardMetrics.iconButton
    padding: 0
    opacity: enabled ? 1 : Ui.Metrics.disabledOpacity

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.description: tip
    Accessible.onPressAction: if (control.enabled) control.clicked()

    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    background: Rectangle {
        radius: Ui.Metrics.radiusSmall
        color: control.down ? Ui.Palette.subtleActive : (control.hovered ? Ui.Palette.subtle : "transparent")
        border.width: control.visualFocus ? Ui.Metrics.focusWidth : 0
        border.color: Ui.Palette.focusBorder
    }

    contentItem: Item {
        Ui.IconView {
            anchors.centerIn: parent
            icon: control.icon.name
            size: CardMetrics.icon
            color: control.iconColor
        }
    }

    ToolTip.visible: hovered
    ToolTip.delay: Ui.Metrics.tooltipDelay
    ToolTip.text: tip
}
