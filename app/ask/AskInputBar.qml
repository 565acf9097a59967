import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Write as Write
import Vantrop.Ask

// The bar under the feed: the sign-in banner while signed out or while a question waits for sign-in, the question
// input with its placeholder and the send button, the follow-up limit note, the paste and screenshot buttons with the
// clear button and the keys hint (on one line when they fit, else on two), and the hot-key hint. Binds and forwards:
// every gesture goes to `actions`.
Column {
    id: root

    required property SidebarState state
    // The window's main actions: send(), paste(), screenshot(), escape(), pasted(before, after), login(), clear().
    required property var actions
    property bool liveInput: true
    // The feed has entries.
    property bool canClear: false

    readonly property real innerWidth: width - leftPadding - rightPadding
    readonly property string hintText: Ui.L.text("main.empty.translate", {clipboard: root.state.clipboardHint})
        + (root.state.quickHint !== "" ? "\n" + Ui.L.text("main.empty.quick", {quick: root.state.quickHint}) : "")
    // The source buttons, the clear button and the keys hint fit on one line.
    readonly property bool oneLine: sourcesOne.implicitWidth + AskTabMetrics.sourceSpacing
                                    + (root.canClear ? clearOne.implicitWidth + AskTabMetrics.sourceSpacing : 0)
                                    + keysOne.implicitWidth <= innerWidth

    function focusInput() {
        input.takeFocus()
    }

    // Each focus request of the window's state puts the keyboard focus into the live input.
    Connections {
        target: root.state
        enabled: root.liveInput
        function onFocusRequestChanged() {
            root.focusInput()
        }
    }

    topPadding: AskTabMetrics.barTop
    leftPadding: AskTabMetrics.barSide
    rightPadding: AskTabMetrics.barSide
    bottomPadding: AskTabMetrics.barSide
    spacing: AskTabMetrics.barSpacing

    component SmallText: Ui.PlainLabel {
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
        color: Ui.Palette.textMuted
        font.family: Ui.Theme.fontFamily
        font.pixelSize: AskTabMetrics.hintText
    }

    component ClearButton: Ui.IconButton {
        icon.name: "brushCleaning"
        label: Ui.L.text("ask.clear.tip")
    }

    // Sign-in banner.
    Rectangle {
        visible: root.state.signedOut || root.state.hasPendingAsk
        width: root.innerWidth
        height: bannerRow.implicitHeight + 2 * AskTabMetrics.bannerInsetV
        radius: Ui.Metrics.radiusSmall
        color: Ui.Palette.warningSoft
        Row {
            id: bannerRow
            x: AskTabMetrics.bannerInsetH
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 2 * AskTabMetrics.bannerInsetH
            spacing: AskTabMetrics.bannerSpacing
            Ui.PlainLabel {
                anchors.verticalCenter: parent.verticalCenter
                width: bannerRow.width - login.width - bannerRow.spacing
                text: Ui.L.text("ask.signIn")
                wrapMode: Text.Wrap
                color: Ui.Palette.text
                font.family: Ui.Theme.fontFamily
                font.pixelSize: AskTabMetrics.bannerText
            }
            Ui.VanButton {
                id: login
                anchors.verticalCenter: parent.verticalCenter
                kind: Ui.VanButton.Primary
                size: Ui.VanButton.Small
                text: Ui.L.text("common.login")
                onClicked: root.actions.login()
            }
        }
    }

    // The input row: the field on its rounded box and the send button at its bottom.
    Row {
        width: root.innerWidth
        spacing: AskTabMetrics.inputRowSpacing

        Rectangle {
            id: field
            width: parent.width - send.width - parent.spacing
            height: root.liveInput ? root.state.inputHeight
                                   : Math.max(AskTabMetrics.inputMinHeight, stillText.implicitHeight)
            radius: Ui.Metrics.radiusSmall
            color: Ui.Palette.inputFill
            border.width: Ui.Metrics.borderWidth
            border.color: input.input.activeFocus ? Ui.Palette.accent : Ui.Palette.inputBorder

            Write.TextInput {
                id: input
                anchors.fill: parent
                visible: root.liveInput
                enabled: root.liveInput
                text: root.state.input
                minHeight: AskTabMetrics.inputMinHeight
                maxHeight: AskTabMetrics.inputMaxHeight
                insetH: AskTabMetrics.inputInsetH
                fontSize: AskTabMetrics.inputText
                accessibleName: Ui.L.text("ask.input.aria")
                takesCommandReturn: true
                reportsSelectionPastes: true
                onEdited: text => root.state.input = text
                onMeasuredHeightChanged: root.state.inputHeight = measuredHeight
                onSubmitted: root.actions.send()
                onCommandReturn: root.actions.send()
                onEscaped: root.actions.escape()
                onPasted: (before, after) => root.actions.pasted(before, after)
                Component.onCompleted: {
                    if (!root.liveInput)
                        return
                    root.state.inputHeight = measuredHeight
                    root.state.inputView = input.input
                }
            }

            // The input as plain text in a still rendering.
            Ui.PlainLabel {
                id: stillText
                visible: !root.liveInput
                width: parent.width
                leftPadding: AskTabMetrics.inputInsetH
                rightPadding: AskTabMetrics.inputInsetH
                topPadding: AskTabMetrics.inputInsetV
                bottomPadding: AskTabMetrics.inputInsetV
                text: root.state.input
                wrapMode: Text.Wrap
                color: Ui.Palette.inputText
                font.family: Ui.Theme.fontFamily
                font.pixelSize: AskTabMetrics.inputText
            }

            Ui.PlainLabel {
                visible: root.state.input === ""
                width: parent.width
                leftPadding: AskTabMetrics.inputInsetH
                rightPadding: AskTabMetrics.placeholderTrailing
                topPadding: AskTabMetrics.inputInsetV
                bottomPadding: AskTabMetrics.inputInsetV
                text: Ui.L.text("ask.input.placeholder")
                wrapMode: Text.Wrap
                color: Ui.Palette.placeholder
                font.family: Ui.Theme.fontFamily
                font.pixelSize: AskTabMetrics.inputText
                Accessible.ignored: true
            }
        }

        Ui.IconButton {
            id: send
            y: field.height - height - AskTabMetrics.sendBottom
            icon.name: "arrowUp"
            label: Ui.L.text("ask.send")
            enabled: root.state.input.trim() !== ""
            onClicked: root.actions.send()
        }
    }

    // Follow-up limit note.
    SmallText {
        visible: root.state.hasFollowsFull
        width: root.innerWidth
        text: Ui.L.text("ask.follows.limit")
        color: Ui.Palette.textSecondary
    }

    // Source row on one line.
    Item {
        visible: root.oneLine
        width: root.innerWidth
        height: Math.max(sourcesOne.height, keysOne.height)
        MainSourceButtons {
            id: sourcesOne
            anchors.verticalCenter: parent.verticalCenter
            actions: root.actions
            pasteLabel: Ui.L.text("ask.paste")
            shotLabel: Ui.L.text("ask.shot")
            paste: "ask.paste.tip"
            shot: "ask.shot.tip"
        }
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: AskTabMetrics.sourceSpacing
            ClearButton {
                id: clearOne
                visible: root.canClear
                onClicked: root.actions.clear()
                anchors.verticalCenter: parent.verticalCenter
            }
            SmallText {
                id: keysOne
                anchors.verticalCenter: parent.verticalCenter
                text: Ui.L.text("ask.input.hint")
                wrapMode: Text.NoWrap
            }
        }
    }

    // Source row on two lines.
    Column {
        visible: !root.oneLine
        width: root.innerWidth
        spacing: AskTabMetrics.sourceLineSpacing
        MainSourceButtons {
            actions: root.actions
            pasteLabel: Ui.L.text("ask.paste")
            shotLabel: Ui.L.text("ask.shot")
            paste: "ask.paste.tip"
            shot: "ask.shot.tip"
        }
        Row {
            width: parent.width
            spacing: AskTabMetrics.sourceLineSpacing
            ClearButton {
                id: clearTwo
                visible: root.canClear
                onClicked: root.actions.clear()
                anchors.verticalCenter: parent.verticalCenter
            }
            SmallText {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (clearTwo.visible ? clearTwo.width + parent.spacing : 0)
                text: Ui.L.text("ask.input.hint")
            }
        }
    }

    // Hot-key hint.
    SmallText {
        width: root.innerWidth
        text: root.hintText
    }
}
