pragma Singleton
import QtQuick

// The sizes of the work view's tab switch, scene choice and grammar link, in logical pixels.
QtObject {
    readonly property int tabMinWidth: 40
    readonly property int tabMinHeight: 22
    readonly property int tabPaddingH: 10
    readonly property int tabIcon: 13
    readonly property int tabTrackPadding: 2
    // The most lines the gesture hint may take beside the tab switch.
    readonly property int gestureLinesBeside: 2
    readonly property int tabSpacing: 2
    readonly property int sceneSpacing: 4
    readonly property int sceneInsetH: 8
    readonly property int toGrammarSpacing: 2
}
