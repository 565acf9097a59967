import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Ask
import Vantrop.Notes
import Vantrop.Bubble

// The sidebar's content: the tab bar over the explanation tab, with the Ask tab or the grammar notes laid over it
// while chosen. The notes tab is offered in the learning mode only. Binds and forwards.
FocusScope {
    id: root

    required property CaptureViewModel viewModel
    required property SidebarState sidebarState
    required property MainActions actions
    required property AskFeed feed
    property AskCardActionsObject ask: null
    property bool liveInput: true
    // The panel's web view; none while there is no panel.
    property Item webView: null
    // The notes tab's model; none before the tab was first chosen.
    property GrammarNotesModel notes: null
    readonly property bool learning: Ui.UsageModeState.mode !== "work"

    readonly property bool askShown: sidebarState.tab === "ask"
    readonly property bool explainShown: sidebarState.tab === "explain"
    readonly property bool notesShown: sidebarState.tab === "notes"
    readonly property int tabCount: learning ? 3 : 2

    component TabButton: T.AbstractButton {
        id: tabButton
        required property bool selected
        property string tip: ""
        property string aria: text
        implicitHeight: Math.max(SidebarMetrics.tabMinHeight, implicitContentHeight)
        hoverEnabled: true
        font.family: Ui.Theme.fontFamily
        font.pixelSize: SidebarMetrics.tabText
        font.weight: selected ? Font.DemiBold : Font.Medium
        Accessible.role: Accessible.PageTab
        Accessible.name: aria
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
            color: tabButton.selected ? Ui.Palette.tab.selected : "transparent"
            border.width: tabButton.visualFocus ? Ui.Metrics.focusWidth : 0
            border.color: Ui.Palette.focusBorder
        }
        contentItem: Ui.PlainLabel {
            text: tabButton.text
            font: tabButton.font
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            color: tabButton.selected ? Ui.Palette.tab.selectedText : Ui.Palette.tab.text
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
        color: Ui.Palette.tab.bar

        Row {
            id: tabs
            x: SidebarMetrics.tabsTrackPadding
            y: SidebarMetrics.tabsTrackPadding
            width: parent.width - 2 * SidebarMetrics.tabsTrackPadding
            TabButton {
                width: tabs.width / root.tabCount
                selected: root.askShown
                text: Ui.L.text("tab.ask")
                tip: Ui.L.text("side.tab.ask.tip")
                onClicked: root.actions.selectTab("ask")
            }
            TabButton {
                width: tabs.width / root.tabCount
                selected: root.explainShown
                text: Ui.L.text("tab.explain")
                tip: Ui.L.text("side.tab.explain.tip")
                onClicked: root.actions.selectTab("explain")
            }
            TabButton {
                width: tabs.width / root.tabCount
                visible: root.learning
                selected: root.notesShown
                text: Ui.L.text("tab.notes")
                aria: Ui.L.text("tab.notes.full")
                tip: Ui.L.text("side.tab.notes.tip")
                onClicked: root.actions.selectTab("notes")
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

        // The explanation tab: always laid out, shown only while chosen, so its page keeps its state.
        ExplainTabView {
            id: explain
            anchors.fill: parent
            focus: root.explainShown
            viewModel: root.viewModel
            sidebarState: root.sidebarState
            actions: root.actions
            webView: root.webView
            active: root.explainShown
            liveInput: root.liveInput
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

        // The grammar notes over it while chosen; nothing over it while the tab has no model yet.
        Loader {
            anchors.fill: parent
            active: root.notesShown && root.notes !== null
            visible: active
            focus: active
            sourceComponent: GrammarNotesView {
                model: root.notes // qmllint disable unqualified
            }
        }
    }
}
