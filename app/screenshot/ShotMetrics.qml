pragma Singleton
import QtQuick
import Vantrop.Ui as Ui

// The sizes of the screenshot overlay's hint and highlight, in points.
QtObject {
    readonly property int hintText: Ui.Metrics.fontSize + 1
    readonly property int hintSpacing: Ui.Metrics.unit * 2
    readonly property int hintSidePadding: Ui.Metrics.unit * 4
    readonly property int hintHeight: 36
    // Room around the capsule for its shadow, on every side.
    readonly property int hintMargin: Ui.Metrics.unit * 3
    readonly property int hintTop: Ui.Metrics.unit / 2
    // The hint is never wider than the monitor less this.
    readonly property int hintInset: Ui.Metrics.unit * 8
    readonly property real outline: 3
}
