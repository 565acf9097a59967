pragma Singleton
import QtQuick

// The sizes of the sidebar's toolbar, tab bar and explanation tab, in logical pixels.
QtObject {
    // Toolbar: the brand and the name, the buttons, the row's paddings.
    readonly property int titleSpacing: 6
    readonly property int brandSize: 16
    readonly property int toolbarButtonSpacing: 2
    readonly property int toolbarHeight: 40
    readonly property int toolbarPaddingH: 12

    // Tab bar: paddings around it, the track's inset and corner, the tabs' minimum height and corner.
    readonly property int tabsPaddingTop: 10
    readonly property int tabsPaddingH: 12
    readonly property int tabsPaddingBottom: 8
    readonly property int tabsTrackPadding: 3
    readonly property int tabsTrackRadius: 9
    readonly property int tabMinHeight: 26
    readonly property int tabRadius: 6
    readonly property int tabText: 14

    // Explanation tab: the header's paddings and spacing, the input's lines, the source buttons and label, the
    // message column's spacing and side padding.
    readonly property int explainPaddingTop: 2
    readonly property int explainPaddingH: 16
    readonly property int explainPaddingBottom: 10
    readonly property int explainSpacing: 8
    readonly property int explainInputLines: 4
    readonly property int sourceSpacing: 8
    readonly property int sourceLabelSpacing: 6
    readonly property int messageSpacing: 8
    readonly property int messagePaddingH: 32
}
