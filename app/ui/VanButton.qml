// Vantrop.Ui comes first: its Palette must win over the Palette type of QtQuick.
import Vantrop.Ui
import QtQuick
import QtQuick.Templates as T

// A text button in the house style: filled primary or outlined secondary, small or medium. The whole rounded
// rectangle takes clicks; the width follows the label unless the caller sets it.
T.Button {
    id: control

    enum Kind { Primary, Secondary }
    enum Size { Small, Medium }

    property int kind: VanButton.Primary
    property int size: VanButton.Medium

    readonly property bool primary: kind === VanButton.Primary
    readonly property bool small: size === VanButton.Small
    // The colours of the current state.
    readonly property color fillColor: primary ? (down ? Palette.buttonPrimaryPressed : Palette.buttonPrimary)
                                               : (down ? Palette.buttonSecondaryPressed : Palette.buttonSecondary)
    readonly property color borderColor: primary ? "transparent" : Palette.buttonSecondaryBorder
    readonly property color labelColor: primary ? Palette.buttonPrimaryText : Palette.buttonSecondaryText

    implicitWidth: Math.ceil(implicitContentWidth) + leftPadding + rightPadding
    implicitHeight: small ? 26 : 34
    leftPadding: small ? 11 : 16
    rightPadding: leftPadding
    topPadding: 0
    bottomPadding: 0
    opacity: enabled ? 1 : 0.45
    font.pixelSize: small ? 12 : 14
    font.weight: Font.DemiBold

    Accessible.name: text
    // Assistive technologies press it as a click would, never while it is disabled.
    Accessible.onPressAction: if (control.enabled) control.clicked()

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.labelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: 9
        color: control.fillColor
        border.width: 1
        border.color: control.borderColor

        // The keyboard focus ring, just outside the button.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: parent.radius + 3
            color: "transparent"
            border.width: 2
            border.color: Palette.focusBorder
            visible: control.visualFocus
        }
    }
}
