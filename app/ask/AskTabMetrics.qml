pragma Singleton
import QtQuick

// The sizes, gaps and type sizes of the Ask tab (the feed, its notice and undo bar, the empty state, the input bar
// and the entry's origin row), in logical pixels.
QtObject {
    // Feed list: the padding around the entries and the gap between them.
    readonly property int feedTop: 6
    readonly property int feedSide: 12
    readonly property int feedBottom: 10
    readonly property int feedSpacing: 10
    readonly property int bottomAnchor: 1

    // New-result notice.
    readonly property int noticeMargin: 10
    readonly property int noticeSpacing: 4
    readonly property int noticeIcon: 12
    readonly property int noticeText: 12
    readonly property int noticeInsetH: 10
    readonly property int noticeHeight: 24

    // Undo bar.
    readonly property int undoSpacing: 12
    readonly property int undoText: 14
    readonly property int undoInsetH: 16
    readonly property int undoHeight: 36
    readonly property int undoRadius: 18
    readonly property int undoMargin: 12

    // Empty state.
    readonly property int emptyTop: 30
    readonly property int emptySide: 18
    readonly property int emptySpacing: 8
    readonly property int emptyText: 14

    // Input bar.
    readonly property int barTop: 10
    readonly property int barSide: 12
    readonly property int barSpacing: 8
    readonly property int bannerSpacing: 8
    readonly property int bannerInsetH: 10
    readonly property int bannerInsetV: 6
    readonly property int bannerText: 12
    readonly property int inputRowSpacing: 6
    readonly property int inputMinHeight: 46
    readonly property int inputMaxHeight: 118
    readonly property int inputText: 14
    readonly property int inputInsetH: 9
    readonly property int inputInsetV: 5
    readonly property int placeholderTrailing: 6
    readonly property int sendBottom: 2
    readonly property int noteText: 12
    readonly property int sourceSpacing: 8
    readonly property int sourceLineSpacing: 6
    readonly property int hintText: 12
    readonly property int sourceButtonSpacing: 8
    readonly property int sourceButtonIcon: 14
    readonly property int sourceButtonIconGap: 5

    // Entry view and its origin row.
    readonly property int entrySpacing: 4
    readonly property int originSpacing: 6
    readonly property int originIcon: 12
    readonly property int originText: 12
    readonly property int originIconLift: 2
}
