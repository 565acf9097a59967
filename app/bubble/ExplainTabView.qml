import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Ask
import Vantrop.Bubble

// The explanation tab: the source buttons and the capture's source over the input, its note, then the page area with
// the panel's web view, or the empty or failed message instead of it. Always laid out; while another tab is shown it
// is transparent, disabled and hidden from assistive technologies, so the page keeps its state. Binds and forwards.
FocusScope {
    id: root

    required property CaptureViewModel viewModel
    required property SidebarState sidebarState
    required property MainActions actions
    property Item webView: null
    property bool active: false
    property bool liveInput: true

    readonly property bool panelShown: sidebarState.explainPage.panel === "panel"
    readonly property bool panelFailed: sidebarState.explainPage.panel === "failed"
    readonly property bool panelEmpty: sidebarState.explainPage.panel === "empty"
    readonly property alias input: input

    opacity: active ? 1 : 0
    enabled: active
    visible: opacity > 0
    Accessible.ignored: !active

    Connections {
        target: root.sidebarState
        function onFocusRequestChanged() {
            if (root.active && root.viewModel.normalizedText === "") {
                input.takeFocus()
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Ui.Palette.window
    }

    Column {
        id: header
        x: SidebarMetrics.explainPaddingH
        y: SidebarMetrics.explainPaddingTop
        width: root.width - 2 * SidebarMetrics.explainPaddingH
        spacing: SidebarMetrics.explainSpacing

        Item {
            width: parent.width
            height: sources.implicitHeight
            MainSourceButtons {
                id: sources
                actions: root.actions
                pasteLabel: Ui.L.text("action.paste")
                shotLabel: Ui.L.text("action.screenshot")
                paste: "side.paste.tip"
                shot: "side.shot.tip"
                pasteAria: Ui.L.text("side.paste.aria")
                shotAria: Ui.L.text("side.shot.aria")
                iconGap: SidebarMetrics.sourceLabelSpacing
            }
            Ui.PlainLabel {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, Math.min(implicitWidth,
                                            parent.width - sources.implicitWidth - SidebarMetrics.sourceSpacing))
                visible: root.viewModel.normalizedText !== ""
                text: root.viewModel.header.sourceLabel
                horizontalAlignment: Text.AlignRight
                elide: Text.ElideMiddle
                maximumLineCount: 1
                color: Ui.Palette.textMuted
                font.family: Ui.Theme.fontFamily
                font.pixelSize: Ui.Metrics.textSmall
            }
        }

        BubbleInput {
            id: input
            x: Ui.Metrics.bubbleInputPaddingH
            width: parent.width - 2 * Ui.Metrics.bubbleInputPaddingH
            filled: true
            focus: true
            text: root.viewModel.text
            maxLines: SidebarMetrics.explainInputLines
            placeholder: Ui.L.text("side.input.placeholder")
            accessibleName: Ui.L.text("side.input.aria")
            onEdited: text => root.viewModel.text = text
            onSubmitted: root.actions.load()
        }

        Ui.PlainLabel {
            width: parent.width
            visible: root.sidebarState.explainPage.note !== ""
            text: root.sidebarState.explainPage.note
            wrapMode: Text.Wrap
            color: Ui.Palette.textMuted
            font.family: Ui.Theme.fontFamily
            font.pixelSize: Ui.Metrics.textSmall
        }
    }

    Rectangle {
        id: divider
        anchors.top: header.bottom
        anchors.topMargin: SidebarMetrics.explainPaddingBottom
        width: root.width
        height: Ui.Metrics.borderWidth
        color: Ui.Palette.border
    }

    Item {
        id: page
        anchors.top: divider.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Rectangle {
            anchors.fill: parent
            color: Ui.Palette.card
        }

        WebViewHost {
            id: webHost
            anchors.fill: parent
            webView: root.liveInput ? root.webView : null
            shown: root.active && root.panelShown
        }

        Column {
            anchors.centerIn: parent
            width: parent.width - 2 * SidebarMetrics.messagePaddingH
            spacing: SidebarMetrics.messageSpacing
            visible: !root.panelShown || !root.webView
            Ui.PlainLabel {
                width: parent.width
                visible: text !== ""
                text: root.panelFailed ? root.sidebarState.explainPage.panelMessage
                                       : (root.panelEmpty ? Ui.L.text("side.empty") : "")
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: root.panelFailed ? Ui.Palette.danger : Ui.Palette.textSecondary
                font.family: Ui.Theme.fontFamily
                font.pixelSize: Ui.Metrics.textControl
                Accessible.role: root.panelFailed ? Accessible.AlertMessage : Accessible.StaticText
                Accessible.name: text
            }
            Ui.PlainLabel {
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
}
