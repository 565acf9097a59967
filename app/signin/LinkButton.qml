import QtQuick
import QtQuick.Templates as T
import Vantrop.Ui as Ui

// A link of the sign-in pages: small accent text without a border, underlined under the pointer, a ring when it
// has the keyboard focus.
T.AbstractButton {
    id: control

    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight
    padding: 0
    hoverEnabled: true
    opacity: enabled ? 1 : Ui.Metrics.disabledOpacity
    font.pixelSize: Ui.Metrics.textSmall

    Accessible.role: Accessible.Link
    Accessible.name: text
    // Assistive technologies press it as a click would, never while it is disabled.
    Accessible.onPressAction: if (control.enabled) control.clicked()

    contentItem: Ui.PlainLabel {
        text: control.text
        font.pixelSize: control.font.pixelSize
        font.underline: control.hovered
        color: Ui.Palette.accent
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
