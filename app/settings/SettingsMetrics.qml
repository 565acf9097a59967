pragma Singleton
import QtQuick
import Vantrop.Ui as Ui

// The sizes, gaps and type sizes of the settings window's form, its rows and its small pieces, in logical pixels.
QtObject {
    // The form.
    readonly property int formWidth: 560
    readonly property int formPadding: Ui.Metrics.unit * 5
    readonly property int sectionGap: Ui.Metrics.unit * 5
    readonly property int headerGap: Ui.Metrics.unit * 1.5
    readonly property int footerGap: Ui.Metrics.unit * 1.5
    readonly property int sectionRadius: 10
    readonly property int scrollBarWidth: 6
    readonly property int scrollBarInset: Ui.Metrics.unit / 2
    readonly property real scrollBarIdleOpacity: 0.5

    // Rows.
    readonly property int rowPaddingH: Ui.Metrics.unit * 3.5
    readonly property int rowPaddingV: Ui.Metrics.unit * 2.5
    readonly property int rowSpacing: Ui.Metrics.unit * 3
    readonly property int labelSpacing: Ui.Metrics.unit / 2
    readonly property int stackSpacing: Ui.Metrics.unit * 2

    // Type sizes: titles and controls, headers, small print.
    readonly property int titleText: Ui.Metrics.fontSize
    readonly property int headerText: Ui.Metrics.fontSize - 1
    readonly property int smallText: Ui.Metrics.fontSize - 1

    // The hot-key recorder: its face, and the status beside it (or the spacer of the same width).
    readonly property int recorderMinWidth: 96
    readonly property int recorderHeight: 26
    readonly property int recorderInset: Ui.Metrics.unit * 2.5
    readonly property int recorderRadius: Ui.Metrics.radius
    readonly property int recorderSpacing: Ui.Metrics.unit * 2.5
    readonly property int statusWidth: 170

    // The status line and the permission status.
    readonly property int statusDot: 7
    readonly property int statusSpacing: Ui.Metrics.unit * 1.5
    readonly property int permissionSpacing: Ui.Metrics.unit * 2.5

    // The dimension chips.
    readonly property int chipSpacing: Ui.Metrics.unit * 1.5
    readonly property int chipHeight: 26
    readonly property int chipInset: Ui.Metrics.unit * 2.5
    readonly property int chipRadius: Ui.Metrics.radius
    readonly property int chipLabelSpacing: Ui.Metrics.unit
    readonly property int chipIcon: 12

    // Switches (regular and small), check boxes, pickers.
    readonly property int switchWidth: 36
    readonly property int switchHeight: 20
    readonly property int smallSwitchWidth: 28
    readonly property int smallSwitchHeight: 16
    readonly property int switchKnobInset: Ui.Metrics.unit / 2
    readonly property int checkSize: 14
    readonly property int checkSpacing: Ui.Metrics.unit * 1.5
    readonly property int pickerHeight: 26
    readonly property int pickerInset: Ui.Metrics.unit * 2.5
    readonly property int pickerMinWidth: 120
    readonly property int pickerMaxWidth: 240
    readonly property int menuItemHeight: 26
    readonly property int segmentInset: Ui.Metrics.unit * 3
    readonly property int segmentHeight: 26
    readonly property int appRowSpacing: Ui.Metrics.unit * 3

    // The delete-account box.
    readonly property int deleteTitle: Ui.Metrics.fontSize + 1
    readonly property int deleteBodyGap: Ui.Metrics.unit / 2
    readonly property int deleteWayGap: Ui.Metrics.unit * 2.5
    readonly property int deleteErrorGap: Ui.Metrics.unit * 1.5
    readonly property int deleteButtonsGap: Ui.Metrics.unit * 2.5
    readonly property int deleteSpacing: Ui.Metrics.unit * 1.5
    readonly property int deleteProviderSpacing: Ui.Metrics.unit * 2
    readonly property int deleteButtonSpacing: Ui.Metrics.unit * 2
    readonly property int deleteCodeWidth: 120
}
