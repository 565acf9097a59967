pragma Singleton
import QtQuick
import Vantrop.Ui as Ui

// The sizes of the work view's tab switch, scene choice and grammar link, in logical pixels.
QtObject {
    readonly property int tabMinWidth: 40
    readonly property int tabMinHeight: 22
    readonly property int tabPaddingH: Ui.Metrics.unit * 2.5
    readonly property int tabIcon: 13
    readonly property int tabTrackPadding: Ui.Metrics.unit / 2
    // The most lines the gesture hint may take beside the tab switch.
    readonly property int gestureLinesBeside: 2
    readonly property int tabSpacing: Ui.Metrics.unit / 2
    readonly property int sceneSpacing: Ui.Metrics.unit
    readonly property int sceneInsetH: Ui.Metrics.unit * 2
    readonly property int toGrammarSpacing: Ui.Metrics.unit / 2
}
