import QtQuick
import QtQuick.Templates as T
import Vantrop.Ui as Ui

// A text button in the house style: filled primary or outlined secondary, small or medium. The whole rounded
// rectangle takes clicks; the width follows the label unless the caller sets it. Keyboard focus shows as a ring.
T.Button {
    id: control

    enum Kind { Primary, Secondary }
    enum Size { Small, Medium }

    property int kind: Ui.VanButton.Primary
    property int size: Ui.VanButton.Medium

    readonly property bool primary: kind === Ui.VanButton.Primary
    readonly property bool small: size === Ui.VanButton.Small
    // The colours of the current state.
    readonly property color fillColor: primary ? (down ? Ui.Palette.button.primaryPressed : Ui.Palette.button.primary)
                                               : (down ? Ui.Palette.button.secondaryPressed
                                                       : Ui.Palette.button.secondary)
    readonly property color borderColor: primary ? "transparent" : Ui.Palette.button.secondaryBorder
    readonly property color labelColor: primary ? Ui.Palette.button.primaryText : Ui.Palette.button.secondaryText

    implicitWidth: Math.ceil(implicitContentWidth) + leftPadding + rightPadding
    implicitHeight: small ? Ui.Metrics.buttonSmallHeight : Ui.Metrics.buttonMediumHeight
    leftPadding: small ? Ui.Metrics.buttonSmallPadding : Ui.Metrics.buttonMediumPadding
    rightPadding: leftPadding
    topPadding: 0
    bottomPadding: 0
    opacity: enabled ? 1 : Ui.Metrics.disabledOpacity
    // The desktop's interface font (controls would otherwise take Qt's generic system font).
    font.family: Ui.Theme.fontFamily
    font.pixelSize: small ? Ui.Metrics.buttonSmallText : Ui.Metrics.buttonMediumText
    font.weight: Font.DemiBold

    Accessible.name: text
    // Assistive technologies press it as a click would, never while it is disabled.
    Accessible.onPressAction: if (control.enabled) control.clicked()

    // Space is the button's own key; Enter and Return press it too.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    // Centring the line box (ascent over descent) leaves the capitals off the middle by the face's balance of
    // ascent and descent and by where the baseline is rounded: the label is centred on its capitals instead, its
    // baseline half their height below the middle, on the device pixel grid.
    FontMetrics {
        id: metrics
        font: control.font
    }
    readonly property real labelCapHeight: Ui.Theme.capHeight(control.font)
    readonly property real labelBaseline: {
        const scale = Screen.devicePixelRatio
        return Math.round((control.availableHeight + labelCapHeight) / 2 * scale) / scale
    }

    contentItem: Ui.PlainLabel {
        text: control.text
        font: control.font
        color: control.labelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignTop
        topPadding: control.labelBaseline - metrics.ascent
        elide: Text.ElideRight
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
