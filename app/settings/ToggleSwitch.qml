import QtQuick
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Settings

// A switch without a visible label, regular or small. It shows `on` as the model has it and reports a press
// through `flipped` with the wanted value; the model's answer moves it.
T.AbstractButton {
    id: control

    property bool on: false
    property bool small: false
    // The name assistive technologies read.
    required property string label
    property string detail: ""

    signal flipped(bool on)

    readonly property real trackWidth: small ? SettingsMetrics.smallSwitchWidth : SettingsMetrics.switchWidth
    readonly property real trackHeight: small ? SettingsMetrics.smallSwitchHeight : SettingsMetrics.switchHeight

    implicitWidth: trackWidth
    implicitHeight: trackHeight
    padding: 0
    activeFocusOnTab: true
    opacity: enabled ? 1 : Ui.Metrics.disabledOpacity

    Accessible.role: Accessible.CheckBox
    Accessible.name: label
    Accessible.description: detail
    Accessible.checkable: true
    Accessible.checked: on
    Accessible.onPressAction: if (control.enabled) control.clicked()
    Accessible.onToggleAction: if (control.enabled) control.clicked()
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
    onClicked: control.flipped(!control.on)

    contentItem: Item {}
    background: Rectangle {
        implicitWidth: control.trackWidth
        implicitHeight: control.trackHeight
        radius: height / 2
        color: control.on ? Ui.Palette.accent : Ui.Palette.borderStrong

        Rectangle {
            readonly property real inset: SettingsMetrics.switchKnobInset
            width: parent.height - 2 * inset
            height: width
            radius: width / 2
            y: inset
            x: control.on ? parent.width - width - inset : inset
            color: Ui.Palette.card
        }

        // The keyboard focus ring, just outside the track.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -Ui.Metrics.focusWidth - 1
            radius: height / 2
            color: "transparent"
            border.width: Ui.Metrics.focusWidth
            border.color: Ui.Palette.focusBorder
            visible: control.visualFocus
        }
    }
}
