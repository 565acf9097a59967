pragma Singleton
import QtQuick

// The sizes, gaps and type sizes of the settings window's form, its rows and its small pieces, in logical pixels.
QtObject {
    // The form.
    readonly property int formWidth: 560
    readonly property int formPadding: 20
    readonly property int sectionGap: 20
    readonly property int headerGap: 6
    readonly property int footerGap: 6
    readonly property int sectionRadius: 10
    readonly property int scrollBarWidth: 6
    readonly property int scrollBarInset: 2
    readonly property real scrollBarIdleOpacity: 0.5

    // Rows.
    readonly property int rowPaddingH: 14
    readonly property int rowPaddingV: 10
    readonly property int rowSpacing: 12
    readonly property int labelSpacing: 2
    readonly property int stackSpacing: 8

    // Type sizes: titles and controls, headers, small print.
    readonly property int titleText: 13
    readonly property int headerText: 12
    readonly property int smallText: 12

    // The hot-key recorder: its face, and the status beside it (or the spacer of the same width).
    readonly property int recorderMinWidth: 96
    readonly property int recorderHeight: 26
    readonly property int recorderInset: 10
    readonly property int recorderRadius: 6
    readonly property int recorderSpacing: 10
    readonly property int statusWidth: 170

    // The status line and the permission status.
    readonly property int statusDot: 7
    readonly property int statusSpacing: 6
    readonly property int permissionSpacing: 10

    // The dimension chips.
    readonly property int chipSpacing: 6
    readonly property int chipHeight: 26
    readonly property int chipInset: 10
    readonly property int chipRadius: 6
    readonly property int chipLabelSpacing: 4
    readonly property int chipIcon: 12

    // Switches (regular and small), check boxes, pickers.
    readonly property int switchWidth: 36
    readonly property int switchHeight: 20
    readonly property int smallSwitchWidth: 28
    readonly property int smallSwitchHeight: 16
    readonly property int switchKnobInset: 2
    readonly property int checkSize: 14
    readonly property int checkSpacing: 6
    readonly property int pickerHeight: 26
    readonly property int pickerInset: 10
    readonly property int pickerMinWidth: 120
    readonly property int pickerMaxWidth: 240
    readonly property int menuItemHeight: 26
    readonly property int segmentInset: 12
    readonly property int segmentHeight: 26
    readonly property int appRowSpacing: 12

    // The delete-account box.
    readonly property int deleteTitle: 14
    readonly property int deleteBodyGap: 2
    readonly property int deleteWayGap: 10
    readonly property int deleteErrorGap: 6
    readonly property int deleteButtonsGap: 10
    readonly property int deleteSpacing: 6
    readonly property int deleteProviderSpacing: 8
    readonly property int deleteButtonSpacing: 8
    readonly property int deleteCodeWidth: 120
}
