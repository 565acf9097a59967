pragma Singleton
import QtQuick
import Vantrop.Ui as Ui

// The sizes, gaps and type sizes of the Ask tab (the feed, its notice and undo bar, the empty state, the input bar
// and the entry's origin row), in logical pixels.
QtObject {
    // Feed list: the padding around the entries and the gap between them.
    readonly property int feedTop: Ui.Metrics.unit * 1.5
    readonly property int feedSide: Ui.Metrics.unit * 3
    readonly property int feedBottom: Ui.Metrics.unit * 2.5
    readonly property int feedSpacing: Ui.Metrics.unit * 2.5
    readonly property int bottomAnchor: 1

    // New-result notice.
    readonly property int noticeMargin: Ui.Metrics.unit * 2.5
    readonly property int noticeSpacing: Ui.Metrics.unit
    readonly property int noticeIcon: 12
    readonly property int noticeText: Ui.Metrics.fontSize - 1
    readonly property int noticeInsetH: Ui.Metrics.unit * 2.5
    readonly property int noticeHeight: 24

    // Undo bar.
    readonly property int undoSpacing: Ui.Metrics.unit * 3
    readonly property int undoText: Ui.Metrics.fontSize + 1
    readonly property int undoInsetH: Ui.Metrics.unit * 4
    readonly property int undoHeight: 36
    readonly property int undoRadius: Ui.Metrics.radius * 3
    readonly property int undoMargin: Ui.Metrics.unit * 3

    // Empty state.
    readonly property int emptyTop: Ui.Metrics.unit * 7.5
    readonly property int emptySide: Ui.Metrics.unit * 4.5
    readonly property int emptySpacing: Ui.Metrics.unit * 2
    readonly property int emptyText: Ui.Metrics.fontSize + 1

    // Input bar.
    readonly property int barTop: Ui.Metrics.unit * 2.5
    readonly property int barSide: Ui.Metrics.unit * 3
    readonly property int barSpacing: Ui.Metrics.unit * 2
    readonly property int bannerSpacing: Ui.Metrics.unit * 2
    readonly property int bannerInsetH: Ui.Metrics.unit * 2.5
    readonly property int bannerInsetV: Ui.Metrics.unit * 1.5
    readonly property int bannerText: Ui.Metrics.fontSize - 1
    readonly property int inputRowSpacing: Ui.Metrics.unit * 1.5
    readonly property int inputMinHeight: 46
    readonly property int inputMaxHeight: 118
    readonly property int inputText: Ui.Metrics.fontSize + 1
    readonly property int inputInsetH: 9
    readonly property int inputInsetV: 5
    readonly property int placeholderTrailing: Ui.Metrics.unit * 1.5
    readonly property int sendBottom: Ui.Metrics.unit / 2
    readonly property int noteText: Ui.Metrics.fontSize - 1
    readonly property int sourceSpacing: Ui.Metrics.unit * 2
    readonly property int sourceLineSpacing: Ui.Metrics.unit * 1.5
    readonly property int hintText: Ui.Metrics.fontSize - 1
    readonly property int sourceButtonSpacing: Ui.Metrics.unit * 2
    readonly property int sourceButtonIcon: 14
    readonly property int sourceButtonIconGap: 5

    // Entry view and its origin row.
    readonly property int entrySpacing: Ui.Metrics.unit
    readonly property int originSpacing: Ui.Metrics.unit * 1.5
    readonly property int originIcon: 12
    readonly property int originText: Ui.Metrics.fontSize - 1
    readonly property int originIconLift: 2
}
