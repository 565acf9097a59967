pragma Singleton
import QtQuick
import Vantrop.Ui as Ui

// The writing box's sizes, in points.
QtObject {
    readonly property int width: 420
    readonly property int padding: Ui.Metrics.unit * 3
    readonly property int panelHeaderHeight: 28
    readonly property int cardHeaderHeight: 24
    readonly property int headerSpacing: Ui.Metrics.unit * 1.5
    readonly property int brandTile: 16
    readonly property int titleText: Ui.Metrics.fontSize + 1
    readonly property int chipText: Ui.Metrics.fontSize - 2
    readonly property int chipInset: 7
    readonly property int chipHeight: 20
    readonly property int chipRadius: 4
    readonly property int sceneText: Ui.Metrics.fontSize - 1
    readonly property int iconButton: 24
    readonly property int icon: 13
    readonly property int inputGap: Ui.Metrics.unit * 2
    readonly property int inputText: Ui.Metrics.fontSize + 1
    readonly property int inputInsetH: Ui.Metrics.unit * 1.5
    readonly property int inputInsetV: Ui.Metrics.unit * 2
    readonly property int inputMinHeight: 36
    readonly property int inputMaxHeight: 118
    readonly property int inputRadius: Ui.Metrics.radius
    readonly property int haloRadius: Ui.Metrics.radius * 1.5
    readonly property int halo: 3
    readonly property int placeholderInsetLeading: 11
    readonly property int placeholderInsetTop: Ui.Metrics.unit * 2
    readonly property int statusGapPanel: 10
    readonly property int statusGapCard: 4
    readonly property int statusSpacing: Ui.Metrics.unit * 1.5
    readonly property int badgeText: Ui.Metrics.fontSize - 2
    readonly property int badgeInsetH: 7
    readonly property int badgeInsetV: Ui.Metrics.unit / 2
    readonly property int badgeRadius: 4
    readonly property int noteText: Ui.Metrics.fontSize - 2
    readonly property int updatingSpacing: Ui.Metrics.unit
    readonly property real updatingSpinner: 0.8
    readonly property int stateText: Ui.Metrics.fontSize - 1
    readonly property int skeletonSpacing: Ui.Metrics.unit * 2
    readonly property int skeletonBar: 12
    readonly property int skeletonShortBar: 240
    readonly property int skeletonRadius: 4
    readonly property int skeletonInset: Ui.Metrics.unit
    readonly property int messageSpacing: Ui.Metrics.unit * 2
    readonly property int alertIcon: 14
    readonly property int chipsGap: Ui.Metrics.unit / 2
    readonly property int whyMaxHeight: 230
    readonly property int bottomGap: Ui.Metrics.unit * 2.5
    readonly property int bottomSpacing: Ui.Metrics.unit * 2
    readonly property int bottomFlexMin: 8
    readonly property int pendingSpacing: Ui.Metrics.unit * 1.5
    readonly property int cardSpacing: Ui.Metrics.unit * 1.5
    readonly property int buttonContentSpacing: Ui.Metrics.unit
    readonly property int hintSpacing: Ui.Metrics.unit
    readonly property int hintLineSpacing: Ui.Metrics.unit / 2
    readonly property int keyCapText: Ui.Metrics.fontSize - 2
    readonly property int hintText: Ui.Metrics.fontSize - 2
}
