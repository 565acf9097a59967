import QtQuick
import QtQuick.Templates as T
import Vantrop.Ui as Ui

// A full-width sign-in button coloured after the provider's rules, in the light or the dark scheme.
T.AbstractButton {
    id: control

    enum Brand { Apple, Google }

    property int brand: Ui.BrandSignInButton.Google
    property string title: ""

    readonly property bool google: brand === Ui.BrandSignInButton.Google
    // The colours of the current scheme and state, the providers' own (from the Palette).
    readonly property color textColor: google ? Ui.Palette.signIn.googleText : Ui.Palette.signIn.appleText
    readonly property color fillColor: hovered ? hoverFill : restFill
    readonly property color restFill: google ? Ui.Palette.signIn.googleFill : Ui.Palette.signIn.appleFill
    readonly property color hoverFill: google ? Ui.Palette.signIn.googleHover : Ui.Palette.signIn.appleHover
    readonly property color borderColor: google ? Ui.Palette.signIn.googleBorder : restFill

    text: title
    hoverEnabled: true
    implicitWidth: row.implicitWidth + 2 * Ui.Metrics.signInSidePadding
    implicitHeight: Ui.Metrics.signInHeight
    opacity: enabled ? 1 : Ui.Metrics.disabledOpacity

    Accessible.name: title
    // Assistive technologies press it as a click would, never while it is disabled.
    Accessible.onPressAction: if (control.enabled) control.clicked()

    // The providers' own marks are not drawn by us: the G comes from artwork supplied to GoogleG, and the
    // Apple button shows its title alone. The row sits on the button itself, centred.
    Row {
        id: row
        anchors.centerIn: parent
        spacing: control.google ? Ui.Metrics.signInGoogleSpacing : Ui.Metrics.signInAppleSpacing

        Ui.GoogleG {
            visible: control.google && parts.length > 0
            width: Ui.Metrics.signInMarkSize
            height: Ui.Metrics.signInMarkSize
            anchors.verticalCenter: parent.verticalCenter
        }

        Ui.PlainLabel {
            text: control.title
            color: control.textColor
            font.family: Ui.Theme.fontFamily
            font.pixelSize: Ui.Metrics.signInText
            font.weight: Font.Medium
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    background: Rectangle {
        radius: Ui.Metrics.radiusControl
        color: control.fillColor
        border.width: Ui.Metrics.borderWidth
        border.color: control.borderColor

        // The keyboard focus ring, just outside the button.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -Ui.Metrics.focusWidth - 1
            radius: parent.radius + Ui.Metrics.focusWidth + 1
            color: "transparent"
            border.width: Ui.Metrics.focusWidth
            border.color: Ui.Palette.focusBorder
            visible: control.visualFocus
        }
    }
}
