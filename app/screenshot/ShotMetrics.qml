pragma Singleton
import QtQuick

// The sizes of the screenshot overlay's hint and highlight, in points.
QtObject {
    readonly property int hintText: 14
    readonly property int hintSpacing: 8
    readonly property int hintSidePadding: 16
    readonly property int hintHeight: 36
    // Room around the capsule for its shadow, on every side.
    readonly property int hintMargin: 12
    readonly property int hintTop: 2
    // The hint is never wider than the monitor less this.
    readonly property int hintInset: 32
    readonly property real outline: 3
}
