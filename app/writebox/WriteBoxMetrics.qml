pragma Singleton
import QtQuick

// The writing box's sizes, in points.
QtObject {
    readonly property int width: 420
    readonly property int padding: 12
    readonly property int panelHeaderHeight: 28
    readonly property int cardHeaderHeight: 24
    readonly property int headerSpacing: 6
    readonly property int brandTile: 16
    readonly property int titleText: 14
    readonly property int chipText: 11
    readonly property int chipInset: 7
    readonly property int chipHeight: 20
    readonly property int chipRadius: 4
    readonly property int sceneText: 12
    readonly property int iconButton: 24
    readonly property int icon: 13
    readonly property int inputGap: 8
    readonly property int inputText: 14
    readonly property int inputInsetH: 6
    readonly property int inputInsetV: 8
    readonly property int inputMinHeight: 36
    readonly property int inputMaxHeight: 118
    readonly property int inputRadius: 6
    readonly property int haloRadius: 9
    readonly property int halo: 3
    readonly property int placeholderInsetLeading: 11
    readonly property int placeholderInsetTop: 8
    readonly property int statusGapPanel: 10
    readonly property int statusGapCard: 4
    readonly property int statusSpacing: 6
    readonly property int badgeText: 11
    readonly property int badgeInsetH: 7
    readonly property int badgeInsetV: 2
    readonly property int badgeRadius: 4
    readonly property int noteText: 11
    readonly property int updatingSpacing: 4
    readonly property real updatingSpinner: 0.8
    readonly property int stateText: 12
    readonly property int skeletonSpacing: 8
    readonly property int skeletonBar: 12
    readonly property int skeletonShortBar: 240
    readonly property int skeletonRadius: 4
    readonly property int skeletonInset: 4
    readonly property int messageSpacing: 8
    readonly property int alertIcon: 14
    readonly property int chipsGap: 2
    readonly property int whyMaxHeight: 230
    readonly property int bottomGap: 10
    readonly property int bottomSpacing: 8
    readonly property int bottomFlexMin: 8
    readonly property int pendingSpacing: 6
    readonly property int cardSpacing: 6
    readonly property int buttonContentSpacing: 4
    readonly property int hintSpacing: 4
    readonly property int hintLineSpacing: 2
    readonly property int keyCapText: 11
    readonly property int hintText: 11
}
