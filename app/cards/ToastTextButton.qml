import QtQuick
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Cards

// A plain text button of the saved toast: the label in the accent colour, dimmed while disabled, a ring when it
// has the keyboard focus.
T.AbstractButton {
    id: control

    hoverEnabled: true
    padding: 0
    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight
    opacity: enabled ? 1 : Ui.Metrics.disabledOpacity

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (control.enabled) control.clicked()

    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    contentItem: Ui.PlainLabel {
        text: control.text
        color: Ui.Palette.accent
        font.family: Ui.Theme.fontFamily
        font.pixelSize: CardMetrics.toastButtonText
        font.underline: control.hovered && control.enabled
    }

    background: Rectangle {
        anchors.fill: parent
        anchors.margins: -Ui.Metrics.focusWidth
        radius: Ui.Metrics.radiusSmall
        color: "transparent"
        border.width: Ui.Metrics.focusWidth
        border.color: Ui.Palette.focusBorder
        visible: control.visualFocus
    }
}
