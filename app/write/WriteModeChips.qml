import QtQuick
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Write

// The writing-mode chips in rows that wrap: the selected one marked, a press reports the chip's mode through
// `choose` (also for the selected chip). `selected` is a mode's raw value ("fix", "natural", ...); with `foreign`
// the fix chip is left out and a selected fix shows as natural.
WrapLayout {
    id: chips

    required property bool foreign
    required property string selected

    signal choose(string mode)

    spacing: WriteMetrics.chipSpacing
    lineSpacing: WriteMetrics.chipSpacing

    Repeater {
        model: WriteViews.modeChips(chips.foreign, chips.selected)

        delegate: T.AbstractButton {
            id: chip

            required property var modelData
            readonly property bool chosen: modelData.selected
            // The delegate's own view of the chips (a delegate reaches outside ids only through this).
            readonly property WriteModeChips owner: chips // qmllint disable unqualified

            text: Ui.L.text(modelData.labelKey)
            hoverEnabled: true
            checkable: false
            implicitWidth: Math.ceil(implicitContentWidth) + leftPadding + rightPadding
            implicitHeight: WriteMetrics.chipHeight
            leftPadding: WriteMetrics.chipInset
            rightPadding: WriteMetrics.chipInset
            topPadding: 0
            bottomPadding: 0
            activeFocusOnTab: true

            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.selectable: true
            Accessible.selected: chosen
            Accessible.onPressAction: chip.clicked()

            Keys.onReturnPressed: chip.clicked()
            Keys.onEnterPressed: chip.clicked()
            onClicked: chip.owner.choose(modelData.mode)

            background: Rectangle {
                radius: WriteMetrics.chipRadius
                color: chip.chosen ? Ui.Palette.accentSoft : Ui.Palette.subtle
                border.width: chip.visualFocus ? Ui.Metrics.focusWidth : Ui.Metrics.borderWidth
                border.color: chip.visualFocus ? Ui.Palette.focusBorder
                                               : (chip.chosen ? Ui.Palette.accentBorder : Ui.Palette.border)
            }
            contentItem: Ui.PlainLabel {
                text: chip.text
                color: chip.chosen ? Ui.Palette.accent : Ui.Palette.textSecondary
                font.family: Ui.Theme.fontFamily
                font.pixelSize: WriteMetrics.chipText
                font.weight: chip.chosen ? Font.DemiBold : Font.Medium
                maximumLineCount: 1
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
