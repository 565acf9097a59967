import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Write

// The small outlined button of the change list (ask, keep): the label in the accent colour on a clear ground,
// the accent's soft tint while pressed. `accessibleName` defaults to the label; `tip` is the tool tip.
T.AbstractButton {
    id: control

    property string tip: ""
    property string accessibleName: text

    hoverEnabled: true
    activeFocusOnTab: true
    implicitWidth: Math.ceil(implicitContentWidth) + leftPadding + rightPadding
    implicitHeight: WriteMetrics.askHeight
    leftPadding: WriteMetrics.askInset
    rightPadding: WriteMetrics.askInset
    topPadding: 0
    bottomPadding: 0
    opacity: enabled ? 1 : Ui.Metrics.disabledOpacity

    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.description: tip
    Accessible.onPressAction: if (control.enabled) control.clicked()
    Keys.onReturnPressed: if (control.enabled) control.clicked()
    Keys.onEnterPressed: if (control.enabled) control.clicked()

    background: Rectangle {
        radius: WriteMetrics.askRadius
        color: control.down ? Ui.Palette.accentSoft : "transparent"
        border.width: control.visualFocus ? Ui.Metrics.focusWidth : Ui.Metrics.borderWidth
        border.color: control.visualFocus ? Ui.Palette.focusBorder : Ui.Palette.accent
    }
    contentItem: Ui.PlainLabel {
        text: control.text
        color: Ui.Palette.accent
        font.family: Ui.Theme.fontFamily
        font.pixelSize: WriteMetrics.askText
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    ToolTip.visible: hovered && tip !== ""
    ToolTip.delay: Ui.Metrics.tooltipDelay
    ToolTip.text: tip
}
