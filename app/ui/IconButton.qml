import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Vantrop.Ui as Ui

// An icon-only button: accent and filled while active, a subtle square under the pointer or while pressed
// otherwise. Tab reaches it; Space and Enter press it; its label is its accessible name and, unless `tip` says
// otherwise, its tool tip. The icon is the button's `icon.name` (a name of the kit's icon set).
T.AbstractButton {
    id: control

    required property string label
    property bool active: false
    property string tip: ""

    readonly property string tooltip: tip !== "" ? tip : label
    // The colours of the current state.
    readonly property color iconColor: active ? Ui.Palette.accent : Ui.Palette.textSecondary
    readonly property color backgroundColor: active ? Ui.Palette.accentSoft
                                                    : (down ? Ui.Palette.subtleActive
                                                            : (hovered ? Ui.Palette.subtle : "transparent"))

    text: label
    display: T.AbstractButton.IconOnly
    hoverEnabled: true
    implicitWidth: Ui.Metrics.iconButtonSize
    implicitHeight: Ui.Metrics.iconButtonSize
    padding: 0
    opacity: enabled ? 1 : Ui.Metrics.disabledOpacity

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.description: tooltip
    // Assistive technologies press it as a click would, never while it is disabled.
    Accessible.onPressAction: if (control.enabled) control.clicked()

    // Space is the button's own key; Enter and Return press it too.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    background: Rectangle {
        radius: Ui.Metrics.radiusSmall
        color: control.backgroundColor
        border.width: control.visualFocus ? Ui.Metrics.focusWidth : 0
        border.color: Ui.Palette.focusBorder
    }

    contentItem: Item {
        Ui.IconView {
            anchors.centerIn: parent
            icon: control.icon.name
            size: Ui.Metrics.iconSize
            filled: control.active
            color: control.iconColor
        }
    }

    ToolTip.visible: hovered
    ToolTip.delay: Ui.Metrics.tooltipDelay
    ToolTip.text: tooltip
}
