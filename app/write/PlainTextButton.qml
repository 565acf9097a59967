import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Write

// A text-only button of the change list (undo, restore, keep all): its label in `color`, a subtle ground under
// the pointer, a focus ring.
T.AbstractButton {
    id: control

    property color color: Ui.Palette.textMuted
    property int pixelSize: WriteMetrics.undoText
    property int weight: Font.Normal
    property string tip: ""

    hoverEnabled: true
    activeFocusOnTab: true
    implicitWidth: Math.ceil(implicitContentWidth)
    implicitHeight: Math.ceil(implicitContentHeight)
    padding: 0
    opacity: enabled ? 1 : Ui.Metrics.disabledOpacity

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.description: tip
    Accessible.onPressAction: if (control.enabled) control.clicked()
    Keys.onReturnPressed: if (control.enabled) control.clicked()
    Keys.onEnterPressed: if (control.enabled) control.clicked()

    background: Rectangle {
        x: -Ui.Metrics.borderWidth * 2
        width: control.width + Ui.Metrics.borderWidth * 4
        height: control.height
        radius: Ui.Metrics.borderWidth * 2
        color: "transparent"
        border.width: control.visualFocus ? Ui.Metrics.focusWidth : 0
        border.color: Ui.Palette.focusBorder
    }
    contentItem: Ui.PlainLabel {
        text: control.text
        color: control.color
        font.family: Ui.Theme.fontFamily
        font.pixelSize: control.pixelSize
        font.weight: control.weight
    }

    ToolTip.visible: hovered && tip !== ""
    ToolTip.delay: Ui.Metrics.tooltipDelay
    ToolTip.text: tip
}
