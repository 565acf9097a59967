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
    readonly property bool dark: Ui.Theme.dark
    // The colours of the current scheme and state.
    readonly property color textColor: google ? (dark ? Qt.rgba(227 / 255, 227 / 255, 227 / 255, 1)
                                                      : Qt.rgba(31 / 255, 31 / 255, 31 / 255, 1))
                                              : (dark ? "black" : "white")
    readonly property color fillColor: hovered ? hoverFill : restFill
    readonly property color restFill: google ? (dark ? Qt.rgba(19 / 255, 19 / 255, 20 / 255, 1) : "white")
                                             : (dark ? "white" : "black")
    readonly property color hoverFill: google ? (dark ? Qt.rgba(35 / 255, 35 / 255, 36 / 255, 1)
                                                      : Qt.rgba(242 / 255, 242 / 255, 242 / 255, 1))
                                              : (dark ? Qt.rgba(230 / 255, 230 / 255, 230 / 255, 1)
                                                      : Qt.rgba(51 / 255, 51 / 255, 51 / 255, 1))
    readonly property color borderColor: google ? (dark ? Qt.rgba(142 / 255, 145 / 255, 143 / 255, 1)
                                                        : Qt.rgba(116 / 255, 119 / 255, 117 / 255, 1))
                                                : restFill

    text: title
    hoverEnabled: true
    implicitWidth: row.implicitWidth + 32
    implicitHeight: 34
    opacity: enabled ? 1 : 0.45

    Accessible.name: title

    // The providers' own marks are not drawn by us: the G comes from artwork supplied to GoogleG, and the
    // Apple button shows its title alone. The row sits on the button itself, centred.
    Row {
        id: row
        anchors.centerIn: parent
        spacing: control.google ? 10 : 8

        Ui.GoogleG {
            visible: control.google && parts.length > 0
            width: 18
            height: 18
            anchors.verticalCenter: parent.verticalCenter
        }

        Text {
            text: control.title
            color: control.textColor
            font.pixelSize: 14
            font.weight: Font.Medium
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    background: Rectangle {
        radius: 9
        color: control.fillColor
        border.width: 1
        border.color: control.borderColor
    }
}
