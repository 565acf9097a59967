// Vantrop.Ui comes first: its Palette must win over the Palette type of QtQuick.
import Vantrop.Ui
import QtQuick
import QtQuick.Controls

// A 28 by 28 icon-only button: accent and filled while active, a subtle square under the pointer otherwise.
Item {
    id: control

    required property string icon
    required property string label
    property bool active: false
    property string tip: ""

    signal clicked

    readonly property bool hovered: mouse.containsMouse
    readonly property string tooltip: tip !== "" ? tip : label
    // The colours of the current state.
    readonly property color iconColor: active ? Palette.accent : Palette.textSecondary
    readonly property color backgroundColor: active ? Palette.accentSoft
                                                    : (hovered ? Palette.subtle : "transparent")

    implicitWidth: 28
    implicitHeight: 28
    opacity: enabled ? 1 : 0.45

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: control.clicked()

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: control.backgroundColor
    }

    IconView {
        anchors.centerIn: parent
        icon: control.icon
        size: 16
        filled: control.active
        color: control.iconColor
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: control.clicked()
    }

    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: tooltip
}
