import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Ask
import Vantrop.Bubble

// The sidebar's content: the tab bar over the explanation tab, with the Ask tab laid over it while it is chosen.
// The notes tab comes with its notes view; until then the bar offers Ask and Explain. Binds and forwards.
FocusScope {
    id: root

    required property CaptureViewModel viewModel
    required property SidebarState sidebarState
    required property MainActions actions
    required property AskFeed feed
    property AskCardActionsObject ask: null
    property bool liveInput: true

    readonly property bool askShown: sidebarState.tab === "ask"
    readonly property bool explainShown: sidebarState.tab === "explain"
    readonly property bool panelFailed: sidebarState.panel === "failed"
    readonly property bool panelEmpty: sidebarState.panel === "empty"

    component TabButton: T.AbstractButton {
        id: tabButton
        required property bool selected
        property string tip: ""
        implicitHeight: Math.max(SidebarMetrics.tabMinHeight, implicitContentHeight)
        hoverEnabled: true
        font.family: Ui.Theme.fontFamily
        font.pixelSize: SidebarMetrics.tabText
        font.weight: selected ? Font.DemiBold : Font.Medium
        Accessible.role: Accessible.PageTab
        Accessible.name: text
        Accessible.description: tip
        Accessible.selectable: true
        Accessible.selected: selected
        Accessible.onPressAction: tabButton.clicked()
        Keys.onReturnPressed: tabButton.clicked()
        Keys.onEnterPressed: tabButton.clicked()
        ToolTip.visible: hovered && tip !== ""
        ToolTip.delay: Ui.Metrics.tooltipDelay
        ToolTip.text: tip
        background: Rectangle {
            radius: SidebarMetrics.tabRadius
            color: tabButton.selected ? Ui.Palette.tabSelected : "transparent"
            border.width: tabButton.visualFocus ? Ui.Metrics.focusWidth : 0
            border.color: Ui.Palette.focusBorder
        }
        contentItem: Text {
            text: tabButton.text
            font: tabButton.font
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            color: tabButton.selected ? Ui.Palette.tabSelectedText : Ui.Palette.tabText
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Ui.Palette.window
    }

    Rectangle {
        id: tabBar
        x: SidebarMetrics.tabsPaddingH
        y: SidebarMetrics.tabsPaddingTop
        width: root.width - 2 * SidebarMetrics.tabsPaddingH
        height: tabs.implicitHeight + 2 * SidebarMetrics.tabsTrackPadding
        radius: SidebarMetrics.tabsTrackRadius
        color: Ui.Palette.tabBar

        Row {
            id: tabs
            x: SidebarMetrics.tabsTrackPadding
            y: SidebarMetrics.tabsTrackPadding
            width: parent.width - 2 * SidebarMetrics.tabsTrackPadding
            TabButton {
                width: tabs.width / 2
                selected: root.askShown
                text: Ui.L.text("tab.ask")
                tip: Ui.L.text("side.tab.ask.tip")
                onClicked: root.actions.selectTab("ask")
            }
            TabButton {
                width: tabs.width / 2
                selected: root.explainShown
                text: Ui.L.text("tab.explain")
                tip: Ui.L.text("side.tab.explain.tip")
                onClicked: root.actions.selectTab("explain")
            }
        }
    }

    Item {
        id: stack
        anchors.top: tabBar.bottom
        anchors.topMargin: SidebarMetrics.tabsPaddingBottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        // The explanation tab: always laid out, shown only while chosen.
        Item {
            id: explain
            anchors.fill: parent
            opacity: root.explainShown ? 1 : 0
            enabled: root.explainShown
            visible: opacity > 0

            Rectangle {
                anchors.fill: parent
                color: Ui.Palette.card
            }
            Column {
                anchors.centerIn: parent
                width: parent.width - 2 * SidebarMetrics.messagePaddingH
                spacing: SidebarMetrics.messageSpacing
                Text {
                    width: parent.width
                    visible: text !== ""
                    text: root.panelFailed ? root.sidebarState.panelMessage
                                                        : (root.panelEmpty ? Ui.L.text("side.empty") : "")
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    color: root.panelFailed ? Ui.Palette.danger : Ui.Palette.textSecondary
                    font.family: Ui.Theme.fontFamily
                    font.pixelSize: Ui.Metrics.textControl
                    Accessible.role: root.panelFailed ? Accessible.AlertMessage : Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    width: parent.width
                    visible: root.panelEmpty
                    text: Ui.L.text("side.empty.hint")
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    color: Ui.Palette.textMuted
                    font.family: Ui.Theme.fontFamily
                    font.pixelSize: Ui.Metrics.textSmall
                }
            }
        }

        // The Ask tab over it while chosen.
        AskTabView {
            anchors.fill: parent
            visible: root.askShown
            enabled: root.askShown
            focus: root.askShown
            feed: root.feed
            state: root.sidebarState
            actions: root.actions
            ask: root.ask
            liveInput: root.liveInput
        }
    }
}
