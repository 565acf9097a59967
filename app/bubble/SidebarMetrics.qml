pragma Singleton
import QtQuick
import Vantrop.Ui as Ui

// The sizes of the sidebar's toolbar, tab bar and explanation tab, in logical pixels.
QtObject {
    // Toolbar: the brand and the name, the buttons, the row's paddings.
    readonly property int titleSpacing: Ui.Metrics.unit * 1.5
    readonly property int brandSize: 16
    readonly property int toolbarButtonSpacing: Ui.Metrics.unit / 2
    readonly property int toolbarHeight: 40
    readonly property int toolbarPaddingH: Ui.Metrics.unit * 3

    // Tab bar: paddings around it, the track's inset and corner, the tabs' minimum height and corner.
    readonly property int tabsPaddingTop: Ui.Metrics.unit * 2.5
    readonly property int tabsPaddingH: Ui.Metrics.unit * 3
    readonly property int tabsPaddingBottom: Ui.Metrics.unit * 2
    readonly property int tabsTrackPadding: 3
    readonly property int tabsTrackRadius: Ui.Metrics.radius * 1.5
    readonly property int tabMinHeight: 26
    readonly property int tabRadius: Ui.Metrics.radius
    readonly property int tabText: Ui.Metrics.fontSize + 1

    // Explanation tab: the header's paddings and spacing, the input's lines, the source buttons and label, the
    // message column's spacing and side padding.
    readonly property int explainPaddingTop: Ui.Metrics.unit / 2
    readonly property int explainPaddingH: Ui.Metrics.unit * 4
    readonly property int explainPaddingBottom: Ui.Metrics.unit * 2.5
    readonly property int explainSpacing: Ui.Metrics.unit * 2
    readonly property int explainInputLines: 4
    readonly property int sourceSpacing: Ui.Metrics.unit * 2
    readonly property int sourceLabelSpacing: Ui.Metrics.unit * 1.5
    readonly property int messageSpacing: Ui.Metrics.unit * 2
    readonly property int messagePaddingH: Ui.Metrics.unit * 8
}
