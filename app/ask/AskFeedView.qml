import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Ask

// The feed as a scrolling list of entry views, oldest first, with a one-point anchor at the end; rows are made as
// they come into view. Follows new content while the window's state sticks to the end, raises the new-result notice
// when an entry arrives while the user has scrolled away, and reports the position each time the user ends a scroll
// (drag, flick, wheel or scroll bar). The rules live in AskFeedFollower; this view moves the list where it says.
Item {
    id: root

    required property AskFeed feed
    required property SidebarState state
    // The card actions handed to every entry.
    required property AskCardActionsObject actions

    // The list's position now: how far its end is below the visible bottom.
    readonly property real distanceFromEnd: Math.max(0, list.originY + list.contentHeight - list.contentY
                                                         - list.height)
    // Set between a scroll to the end and the next frame (or the user's next scroll): the end is taken again when
    // the rows grow meanwhile.
    property bool holdingEnd: false
    // The same for an anchor just centred.
    property string heldTarget: ""

    function scrollToEnd() {
        list.forceLayout()
        list.positionViewAtEnd()
    }

    // The shown entry view whose `scrollAnchor` is the target, or the anchor inside one named by it (its
    // objectName, as a change question's box is); null when none is shown.
    function findAnchor(item, target) {
        if ((item.scrollAnchor !== undefined && item.scrollAnchor === target) || item.objectName === target)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findAnchor(item.children[i], target)
            if (found)
                return found
        }
        return null
    }

    // Centres the shown anchor; false when it is not shown.
    function centreOn(target) {
        let item = null
        const rows = list.contentItem.children
        for (let i = 0; i < rows.length && !item; ++i) {
            if (rows[i].visible) // a delegate waiting in the reuse pool is hidden and keeps its old entry
                item = findAnchor(rows[i], target)
        }
        if (!item)
            return false
        const top = item.mapToItem(list.contentItem, 0, 0).y
        const wanted = top + item.height / 2 - list.height / 2
        const end = list.originY + list.contentHeight - list.height
        list.contentY = Math.max(list.originY, Math.min(wanted, end))
        return true
    }

    function scrollTo(target, atBottom) {
        root.holdingEnd = false
        list.forceLayout()
        const row = follower.rowOf(target)
        if (atBottom) {
            if (row >= 0)
                list.positionViewAtIndex(row, ListView.End)
            return
        }
        if (!centreOn(target) && row >= 0) {
            // Its entry's row is made once it comes into view.
            list.positionViewAtIndex(row, ListView.Center)
            list.forceLayout()
            if (!centreOn(target))
                return
        }
        root.heldTarget = target
    }

    AskFeedFollower {
        id: follower
        feed: root.feed
        state: root.state
        onScrollToBottom: {
            root.heldTarget = ""
            root.scrollToEnd()
            root.holdingEnd = true
        }
        onScrollToTarget: (target, atBottom) => root.scrollTo(target, atBottom)
    }

    // Taken again as the rows settle within the frame of a scroll to the end or to an anchor.
    Connections {
        target: root.Window.window
        enabled: root.holdingEnd || root.heldTarget !== ""
        function onAfterAnimating() {
            if (root.holdingEnd)
                root.scrollToEnd()
            else
                root.centreOn(root.heldTarget)
            root.holdingEnd = false
            root.heldTarget = ""
        }
    }

    ListView {
        id: list
        objectName: "feedList"
        anchors.fill: parent
        clip: true
        model: root.feed.entries
        spacing: AskTabMetrics.feedSpacing
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        onContentHeightChanged: {
            if (root.holdingEnd)
                root.scrollToEnd()
            else if (root.heldTarget !== "")
                root.centreOn(root.heldTarget)
        }
        onMovementStarted: {
            root.holdingEnd = false
            root.heldTarget = ""
        }
        onMovementEnded: follower.report(root.distanceFromEnd)

        header: Item {
            height: AskTabMetrics.feedTop
        }
        // The model's "entry" role fills the view's required `entry`.
        delegate: AskEntryView {
            x: AskTabMetrics.feedSide
            width: ListView.view.width - 2 * AskTabMetrics.feedSide
            actions: root.actions // qmllint disable unqualified
            liveInput: true
            compact: false
        }
        // The end of the feed, where following scrolls to, after the gap and above the bottom padding.
        footer: Item {
            height: AskTabMetrics.feedSpacing + AskTabMetrics.bottomAnchor + AskTabMetrics.feedBottom
        }

        ScrollBar.vertical: ScrollBar {
            policy: list.contentHeight > list.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
            onPressedChanged: {
                root.holdingEnd = false
                root.heldTarget = ""
                if (!pressed)
                    follower.report(root.distanceFromEnd)
            }
        }
    }

    Component.onCompleted: root.scrollToEnd()

    // The new-result notice: scrolls to the end and follows again.
    T.AbstractButton {
        id: notice
        visible: root.state.feedScroll.newResult
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: AskTabMetrics.noticeMargin
        text: Ui.L.text("ask.newResult")
        implicitWidth: Math.ceil(noticeRow.implicitWidth) + 2 * AskTabMetrics.noticeInsetH
        implicitHeight: AskTabMetrics.noticeHeight
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: notice.clicked()
        Keys.onReturnPressed: notice.clicked()
        Keys.onEnterPressed: notice.clicked()
        onClicked: follower.showNewResult()
        background: Rectangle {
            radius: height / 2
            color: notice.down ? Ui.Palette.button.primaryPressed : Ui.Palette.button.primary
            border.width: notice.visualFocus ? Ui.Metrics.focusWidth : 0
            border.color: Ui.Palette.focusBorder
        }
        contentItem: Item {}
        Row {
            id: noticeRow
            anchors.centerIn: parent
            spacing: AskTabMetrics.noticeSpacing
            Ui.IconView {
                anchors.verticalCenter: parent.verticalCenter
                icon: "arrowDown"
                size: AskTabMetrics.noticeIcon
                color: Ui.Palette.button.primaryText
            }
            Ui.PlainLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: notice.text
                color: Ui.Palette.button.primaryText
                font.family: Ui.Theme.fontFamily
                font.pixelSize: AskTabMetrics.noticeText
                font.weight: Font.DemiBold
            }
        }
    }
}
