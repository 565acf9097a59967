pragma Singleton
import QtQuick
import Vantrop.Ui as Ui

// The sizes, gaps and type sizes of the grammar-notes pages, in logical pixels.
QtObject {
    // Header: its padding, the tab pill and its tabs, the statistics line.
    readonly property int headerSide: Ui.Metrics.unit * 4
    readonly property int headerTop: Ui.Metrics.unit * 2.5
    readonly property int headerBottom: Ui.Metrics.unit * 2
    readonly property int headerSpacing: Ui.Metrics.unit * 1.5
    readonly property int pillInset: 3
    readonly property int pillRadius: Ui.Metrics.radius * 1.5
    readonly property int tabText: Ui.Metrics.fontSize - 1
    readonly property int tabPadding: Ui.Metrics.unit * 3
    readonly property int tabMinWidth: 64
    readonly property int tabHeight: 24
    readonly property int tabRadius: Ui.Metrics.radius
    readonly property real tabShadowLight: 0.08
    readonly property real tabShadowDark: 0.3
    readonly property int statsText: Ui.Metrics.fontSize - 1

    // Scroll area.
    readonly property int scrollSide: Ui.Metrics.unit * 4
    readonly property int scrollTop: Ui.Metrics.unit
    readonly property int scrollBottom: Ui.Metrics.unit * 4.5

    // Message blocks (loading, signed out, failed, empty).
    readonly property int messageSide: Ui.Metrics.unit * 3.5
    readonly property int messageTop: Ui.Metrics.unit * 10
    readonly property int messageSpacing: Ui.Metrics.unit * 3
    readonly property int messageText: Ui.Metrics.fontSize
    readonly property int messageLineSpacing: 3

    // Lists: section headers, cards, the rows inside cards.
    readonly property int listTop: Ui.Metrics.unit * 2.5
    readonly property int detailTop: Ui.Metrics.unit * 3.5
    readonly property int headerText: Ui.Metrics.fontSize - 2
    readonly property int headerGap: Ui.Metrics.unit * 1.5
    readonly property int cardSpacing: Ui.Metrics.unit * 1.5
    readonly property int cardInsetH: Ui.Metrics.unit * 3
    readonly property int cardInsetV: 9
    readonly property int cardRadius: Ui.Metrics.radius
    readonly property int rowGap: Ui.Metrics.unit * 2
    readonly property int pointRows: 3
    readonly property int recordRows: 4
    readonly property int historyRows: 2
    readonly property int pointTitle: Ui.Metrics.fontSize + 1
    readonly property int smallText: Ui.Metrics.fontSize - 1
    readonly property int bodyText: Ui.Metrics.fontSize
    readonly property int lineSpacing: Ui.Metrics.unit / 2
    readonly property int outputLines: 6

    // Detail pages.
    readonly property int backTop: Ui.Metrics.unit * 2
    readonly property int backSpacing: Ui.Metrics.unit
    readonly property int backIcon: 12
    readonly property int titleText: Ui.Metrics.fontSize + 3
    readonly property int titleTop: Ui.Metrics.unit * 2.5
    readonly property int categoryTop: Ui.Metrics.unit / 2
    readonly property int textTop: Ui.Metrics.unit / 2
    readonly property int historyLineTop: 1
    readonly property int placeTop: Ui.Metrics.unit * 2.5
    readonly property int bubbleInsetH: Ui.Metrics.unit * 2.5
    readonly property int bubbleInsetV: 7
    readonly property int bubbleRadius: Ui.Metrics.radius
    readonly property int bubbleSide: Ui.Metrics.unit * 10
    readonly property int bubbleTop: Ui.Metrics.unit

    // Delete control.
    readonly property int deleteTop: Ui.Metrics.unit * 5
    readonly property int deleteText: Ui.Metrics.fontSize - 1
    readonly property int deletePadding: 11
    readonly property int deleteHeight: 26
    readonly property int deleteRadius: Ui.Metrics.radius * 1.5

    // Notice pill.
    readonly property int noticeText: Ui.Metrics.fontSize - 1
    readonly property int noticeInsetH: Ui.Metrics.unit * 3
    readonly property int noticeInsetV: 7
    readonly property int noticeRadius: Ui.Metrics.radius * 1.5
    readonly property int noticeBottom: Ui.Metrics.unit * 4
    readonly property int noticeFade: 140
}
