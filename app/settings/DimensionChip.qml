import QtQuick
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Settings

// One explanation dimension as a chip: accent colours while it is on; a locked one shows the lock and cannot be
// turned off. A press of an unlocked chip reports it through `flip`.
T.AbstractButton {
    id: chip

    required property string label
    property bool on: false
    property bool locked: false

    signal flip()

    readonly property color ink: chip.on ? Ui.Palette.accent : Ui.Palette.textSecondary

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: SettingsMetrics.chipHeight
    leftPadding: SettingsMetrics.chipInset
    rightPadding: SettingsMetrics.chipInset
    topPadding: 0
    bottomPadding: 0
    activeFocusOnTab: true
    text: label

    Accessible.role: Accessible.CheckBox
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: on
    Accessible.onPressAction: chip.clicked()
    Accessible.onToggleAction: chip.clicked()
    Keys.onReturnPressed: chip.clicked()
    Keys.onEnterPressed: chip.clicked()
    onClicked: if (!chip.locked) chip.flip()

    background: Rectangle {
        radius: SettingsMetrics.chipRadius
        color: chip.on ? Ui.Palette.accentSoft : Ui.Palette.card
        border.width: chip.visualFocus ? Ui.Metrics.focusWidth : Ui.Metrics.borderWidth
        border.color: chip.visualFocus ? Ui.Palette.focusBorder : (chip.on ? Ui.Palette.accentBorder : Ui.Palette.border)
    }
    contentItem: Row {
        spacing: SettingsMetrics.chipLabelSpacing
        Ui.IconView {
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.locked
            icon: "lock"
            size: SettingsMetrics.chipIcon
            color: chip.ink
        }
        Ui.PlainLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            color: chip.ink
            font.family: Ui.Theme.fontFamily
            font.pixelSize: SettingsMetrics.smallText
            font.weight: Font.DemiBold
        }
    }
}
