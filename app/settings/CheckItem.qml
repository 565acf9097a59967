import QtQuick
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Settings

// A check box with its text. It shows `on` as the model has it and reports a press through `flipped` with the
// wanted value.
T.AbstractButton {
    id: control

    property bool on: false
    signal flipped(bool on)

    implicitWidth: implicitContentWidth
    implicitHeight: Math.max(SettingsMetrics.checkSize, implicitContentHeight)
    padding: 0
    activeFocusOnTab: true
    opacity: enabled ? 1 : Ui.Metrics.disabledOpacity

    Accessible.role: Accessible.CheckBox
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: on
    Accessible.onPressAction: if (control.enabled) control.clicked()
    Accessible.onToggleAction: if (control.enabled) control.clicked()
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
    onClicked: control.flipped(!control.on)

    background: Item {}
    contentItem: Row {
        spacing: SettingsMetrics.checkSpacing
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: SettingsMetrics.checkSize
            height: SettingsMetrics.checkSize
            radius: Ui.Metrics.radiusSmall / 2
            color: control.on ? Ui.Palette.accent : Ui.Palette.inputFill
            border.width: control.visualFocus ? Ui.Metrics.focusWidth : Ui.Metrics.borderWidth
            border.color: control.visualFocus ? Ui.Palette.focusBorder
                                              : (control.on ? Ui.Palette.accent : Ui.Palette.inputBorder)
            Ui.IconView {
                anchors.centerIn: parent
                visible: control.on
                icon: "check"
                size: SettingsMetrics.checkSize - 2
                color: Ui.Palette.button.primaryText
            }
        }
        Ui.PlainLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            color: Ui.Palette.text
            font.family: Ui.Theme.fontFamily
            font.pixelSize: SettingsMetrics.smallText
        }
    }
}
