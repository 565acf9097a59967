import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Cards
import Vantrop.Write as Write

// The current follow-up thread under a result: its questions and answers, the English lines with copy and
// replace, the question awaiting its answer, the status line, the organize offer and the question input. Shows
// nothing without a current thread. Binds and forwards; its presses come back through the signals.
ColumnLayout {
    id: view

    required property FollowupModel model
    // This copy shows the editable input; another copy of the same model shows an inert box.
    property bool liveInput: true
    // The greatest height of the conversation.
    property real maxHeight: CardMetrics.followupMaxHeight

    // Return in the input and the send button.
    signal submitRequested()
    signal copyRequested(string line)
    signal replaceRequested(string line)
    // Escape in the input.
    signal closeRequested()
    // Ctrl+Return in the input.
    signal commandReturnRequested()
    signal organizeRequested()
    // A hand-over button: the turn's index, or the number of turns for the pending question.
    signal standaloneRequested(int index)

    readonly property FollowupThreadState current: model.current
    readonly property bool showsConversation: current.turnCount > 0 || current.hasPending

    // Puts the keyboard focus into the question input.
    function focusInput() {
        if (view.model.textView)
            view.model.textView.forceActiveFocus()
    }

    visible: current.hasThread
    spacing: CardMetrics.followupSpacing

    component Selectable: TextEdit {
        readOnly: true
        selectByMouse: true
        activeFocusOnPress: false
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        color: Ui.Palette.text
        selectionColor: Ui.Palette.accentSoft
        selectedTextColor: Ui.Palette.text
        font.family: Ui.Theme.fontFamily
    }

    // A question at the trailing edge on a rounded panel.
    component QuestionBubble: Item {
        id: questionRow
        required property string question
        // The width of the conversation (known before the layout places the row).
        required property real availableWidth
        Layout.fillWidth: true
        Layout.topMargin: CardMetrics.questionGapAbove
        Layout.bottomMargin: CardMetrics.questionGapBelow
        implicitHeight: questionBox.height
        Rectangle {
            id: questionBox
            anchors.right: parent.right
            width: questionText.width + 2 * CardMetrics.questionInsetH
            height: questionText.implicitHeight + 2 * CardMetrics.questionInsetV
            radius: CardMetrics.boxRadius
            color: Ui.Palette.subtle
            Ui.PlainLabel {
                id: questionText
                x: CardMetrics.questionInsetH
                y: CardMetrics.questionInsetV
                width: Math.min(implicitWidth, Math.max(0, questionRow.availableWidth - CardMetrics.questionLead
                                                           - 2 * CardMetrics.questionInsetH))
                text: questionRow.question
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Ui.Palette.text
                font.family: Ui.Theme.fontFamily
                font.pixelSize: CardMetrics.questionText
            }
        }
    }

    // The note beside a question from the owner's main input, with its hand-over button when offered.
    component HandOverRow: RowLayout {
        id: handOver
        required property int turnIndex
        required property real availableWidth
        property bool offersStandalone: false
        signal standalone(int index)
        Layout.fillWidth: true
        Layout.bottomMargin: CardMetrics.questionGapBelow
        spacing: CardMetrics.handOverSpacing
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: CardMetrics.questionLead
        }
        Ui.PlainLabel {
            Layout.maximumWidth: Math.max(0, handOver.availableWidth - CardMetrics.questionLead)
            text: Ui.L.text("ask.follows.note")
            horizontalAlignment: Text.AlignRight
            wrapMode: Text.Wrap
            color: Ui.Palette.textMuted
            font.family: Ui.Theme.fontFamily
            font.pixelSize: CardMetrics.handOverText
        }
        CardPlainButton {
            visible: handOver.offersStandalone
            text: Ui.L.text("ask.follows.standalone")
            tip: Ui.L.text("ask.follows.standalone.tip")
            color: Ui.Palette.accent
            font.pixelSize: CardMetrics.handOverText
            font.weight: Font.DemiBold
            onClicked: handOver.standalone(handOver.turnIndex)
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: Ui.Metrics.borderWidth
        color: Ui.Palette.border
    }

    // The conversation, at most maxHeight high, scrolled to its end when shown and when a turn comes or goes.
    Item {
        Layout.fillWidth: true
        visible: view.showsConversation
        implicitHeight: Math.min(conversation.implicitHeight, view.maxHeight)

        Flickable {
            id: scroller
            objectName: "conversation"
            anchors.fill: parent
            contentWidth: width
            contentHeight: conversation.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height

            // Set when a turn came or went (and when first shown) until a question starts waiting or the user
            // scrolls: the end stays in view while the layout settles.
            property bool keepsEnd: true
            property int shownTurns: -1 // set once: a binding would follow the count before the handler sees it
            Component.onCompleted: shownTurns = view.current.turnCount

            function toEnd() {
                contentY = Math.max(0, contentHeight - height)
            }

            onKeepsEndChanged: if (keepsEnd) toEnd()
            onContentHeightChanged: if (keepsEnd) toEnd()
            onHeightChanged: if (keepsEnd) toEnd()
            onMovementStarted: keepsEnd = false
            Connections {
                target: view.current
                function onViewChanged() {
                    if (view.current.turnCount !== scroller.shownTurns) {
                        scroller.shownTurns = view.current.turnCount
                        scroller.keepsEnd = true
                        scroller.toEnd()
                    } else if (view.current.hasPending) {
                        scroller.keepsEnd = false
                    }
                }
            }

            ColumnLayout {
                id: conversation
                width: scroller.width
                spacing: 0

                Repeater {
                    model: view.current.turns
                    delegate: ColumnLayout {
                        id: turnBlock
                        required property var modelData
                        required property int index
                        // The delegate's own view of the box (a delegate reaches outside ids only through it).
                        readonly property FollowupView box: view // qmllint disable unqualified
                        readonly property real viewWidth: view.width // qmllint disable unqualified
                        Layout.fillWidth: true
                        spacing: 0

                        QuestionBubble {
                            question: turnBlock.modelData.question
                            availableWidth: turnBlock.viewWidth
                        }
                        HandOverRow {
                            visible: turnBlock.modelData.fromMain
                            turnIndex: turnBlock.index
                            availableWidth: turnBlock.viewWidth
                            offersStandalone: turnBlock.box.current.showsStandalone
                            onStandalone: index => turnBlock.box.standaloneRequested(index)
                        }
                        Selectable {
                            Layout.fillWidth: true
                            Layout.topMargin: CardMetrics.answerGap
                            visible: turnBlock.modelData.answer !== ""
                            text: turnBlock.modelData.answer
                            font.pixelSize: CardMetrics.answerText
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        Repeater {
                            model: turnBlock.modelData.english.map(line => ({line: line,
                                                                            rewrite: turnBlock.modelData.rewrite}))
                            delegate: EnglishLineCard {
                                id: lineCard
                                required property var modelData
                                // The delegate's own view of the box (a delegate reaches outside ids only
                                // through it).
                                readonly property FollowupView box: view // qmllint disable unqualified
                                Layout.fillWidth: true
                                Layout.topMargin: CardMetrics.lineCardGap
                                line: modelData.line
                                replaceable: modelData.rewrite && box.current.canReplace
                                onCopy: lineCard.box.copyRequested(lineCard.line)
                                onReplace: lineCard.box.replaceRequested(lineCard.line)
                            }
                        }
                    }
                }

                QuestionBubble {
                    visible: view.current.hasPending
                    question: view.current.pending
                    availableWidth: view.width
                }
                HandOverRow {
                    visible: view.current.hasPending && view.current.pendingFromMain
                    turnIndex: view.current.turnCount
                    availableWidth: view.width
                    offersStandalone: view.current.showsStandalone
                    onStandalone: index => view.standaloneRequested(index)
                }
                Item {
                    objectName: "end"
                    Layout.fillWidth: true
                    implicitHeight: 1
                }
            }

            T.ScrollIndicator.vertical: T.ScrollIndicator {
                id: indicator
                active: true
                contentItem: Rectangle {
                    implicitWidth: Ui.Metrics.borderWidth * 3
                    radius: width / 2
                    color: Ui.Palette.borderStrong
                    visible: indicator.size < 1
                }
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: CardMetrics.organizeGap
        visible: view.current.showsOrganize
        Item {
            Layout.fillWidth: true
        }
        Ui.VanButton {
            kind: Ui.VanButton.Secondary
            size: Ui.VanButton.Small
            text: Ui.L.text("followup.organize")
            ToolTip.text: Ui.L.text("followup.organize.tip")
            onClicked: view.organizeRequested()
        }
    }

    Ui.PlainLabel {
        Layout.fillWidth: true
        visible: view.current.hasStatus
        text: view.current.statusText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: view.current.statusIsError ? Ui.Palette.error : Ui.Palette.textMuted
        font.family: Ui.Theme.fontFamily
        font.pixelSize: CardMetrics.statusText
        Accessible.role: view.current.statusIsError ? Accessible.AlertMessage : Accessible.StaticText
        Accessible.name: text
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: CardMetrics.inputRowGap
        spacing: CardMetrics.inputRowSpacing

        Rectangle {
            id: box
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignBottom
            // Tall enough for the whole hint while the input is empty.
            implicitHeight: Math.max(view.liveInput ? view.model.inputHeight : CardMetrics.inputMinHeight,
                                     hint.visible ? hint.implicitHeight + 2 * CardMetrics.hintInsetV : 0)
            enabled: !view.current.limitReached
            opacity: enabled ? 1 : Ui.Metrics.disabledOpacity
            radius: CardMetrics.boxRadius
            color: Ui.Palette.subtle
            border.width: Ui.Metrics.borderWidth
            border.color: Ui.Palette.borderStrong

            Write.TextInput {
                id: input
                anchors.fill: parent
                visible: view.liveInput
                text: view.model.input
                minHeight: CardMetrics.inputMinHeight
                maxHeight: CardMetrics.followupInputMax
                fontSize: CardMetrics.answerText
                accessibleName: Ui.L.text("followup.aria")
                takesCommandReturn: true
                onEdited: text => view.model.input = text
                onMeasuredHeightChanged: view.model.inputHeight = measuredHeight
                onSubmitted: view.submitRequested()
                onEscaped: view.closeRequested()
                onCommandReturn: view.commandReturnRequested()
                onTab: event => event.accepted = view.model.acceptSuggestion()
                Component.onCompleted: {
                    view.model.inputHeight = measuredHeight
                    view.model.textView = input.input
                }
            }

            // The hint of the suggested question, or the placeholder, while the input is empty.
            Ui.PlainLabel {
                id: hint
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.leftMargin: CardMetrics.hintInsetLeading
                anchors.rightMargin: CardMetrics.hintInsetTrailing
                anchors.topMargin: CardMetrics.hintInsetV
                visible: view.model.input === ""
                readonly property bool suggests: view.current.suggestion !== ""
                text: suggests ? Ui.L.text("followup.default.hint", {question: view.current.suggestion})
                               : Ui.L.text("followup.placeholder")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Ui.Palette.textMuted
                font.family: Ui.Theme.fontFamily
                font.pixelSize: CardMetrics.answerText
            }
        }

        Ui.IconButton {
            Layout.alignment: Qt.AlignBottom
            Layout.bottomMargin: CardMetrics.sendGapBelow
            label: Ui.L.text("followup.send")
            icon.name: "arrowUp"
            enabled: view.current.canSend
            onClicked: view.submitRequested()
        }
    }
}
