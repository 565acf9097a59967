import QtQuick
import QtQuick.Templates as T
import Vantrop.Ui as Ui

// A borderless button of the bubble: an optional small icon before its label, in the label's colour; a ring when it
// has the keyboard focus. Its label is its accessible name.
T.AbstractButton {
    id: control

    property string iconName: ""
    property int iconSize: Ui.Metrics.bubbleRetryIcon
    property color color: Ui.Palette.textSecondary

    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight
    padding: 0
    hoverEnabled: true
    opacity: enabled ? 1 : Ui.Metrics.disabledOpacity
    font.family: Ui.Theme.fontFamily
    font.pixelSize: Ui.Metrics.bubbleText

    Accessible.role: Accessible.Button
    Accessible.name: text
    // Assistive technologies press it as a click would, never while it is disabled.
    Accessible.onPressAction: if (control.enabled) control.clicked()

    // Space is the button's own key; Enter and Return press it too.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    contentItem: Row {
        spacing: Ui.Metrics.bubbleLabelSpacing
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

    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.margins: -Ui.Metrics.focusWidth
            radius: Ui.Metrics.radiusSmall
            color: "transparent"
            border.width: Ui.Metrics.focusWidth
            border.color: Ui.Palette.focusBorder
            visible: control.visualFocus
        }
    }
}
