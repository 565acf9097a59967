import QtQuick
import QtQuick.Controls
import Vantrop.Ui as Ui
import Vantrop.Ask

// The Ask tab: the feed (or its empty state) over the input bar, the undo bar over the feed while this window's
// clear can be undone. A still rendering (`liveInput` false) draws the newest entries bottom-aligned and clipped,
// without a scroll view or a live input.
Rectangle {
    id: root

    required property AskFeed feed
    required property SidebarState state
    // The window's main actions: send(), paste(), screenshot(), escape(), pasted(before, after), login(), clear(),
    // undoClear().
    required property var actions
    // The card actions handed to every entry.
    required property AskCardActionsObject ask
    property bool liveInput: true

    readonly property bool empty: feed.count === 0

    // Puts the keyboard focus into the question input.
    function focusInput() {
        bar.focusInput()
    }

    color: Ui.Palette.window

    Item {
        id: feedArea
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: divider.top

        Flickable {
            visible: root.empty
            anchors.fill: parent
            contentWidth: width
            contentHeight: emptyView.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            AskEmptyView {
                id: emptyView
                width: parent.width
            }
            ScrollBar.vertical: ScrollBar {
                policy: emptyView.implicitHeight > feedArea.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
            }
        }

        Loader {
            anchors.fill: parent
            active: !root.empty && root.liveInput
            sourceComponent: AskFeedView {
                feed: root.feed // qmllint disable unqualified
                state: root.state // qmllint disable unqualified
                actions: root.ask // qmllint disable unqualified
            }
        }

        // The still picture: the newest entries stand at the bottom, older ones are cut off at the top.
        Item {
            visible: !root.empty && !root.liveInput
            anchors.fill: parent
            clip: true
            Column {
                id: still
                x: AskTabMetrics.feedSide
                width: parent.width - 2 * AskTabMetrics.feedSide
                y: parent.height - height - AskTabMetrics.feedBottom
                spacing: AskTabMetrics.feedSpacing
                Repeater {
                    model: root.liveInput ? null : root.feed.entries
                    delegate: AskEntryView {
                        width: still.width // qmllint disable unqualified
                        actions: root.ask // qmllint disable unqualified
                        liveInput: false
                        compact: false
                    }
                }
            }
        }

        AskUndoBar {
            visible: root.feed.undoOwner === root.state
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            onUndo: root.actions.undoClear()
        }
    }

    Rectangle {
        id: divider
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bar.top
        height: Ui.Metrics.borderWidth
        color: Ui.Palette.border
    }

    AskInputBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        state: root.state
        actions: root.actions
        liveInput: root.liveInput
        canClear: !root.empty
    }
}
