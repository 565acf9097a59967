import QtQuick
import QtQuick.Layouts
import Vantrop.Ui as Ui
import Vantrop.Write as Write
import Vantrop.Ask

// The questions about one grammar change: the answered turns as a small chat, the question in flight, a failure
// with retry, the add-to-notes chip once the change is kept, the limit notice, and the question box with its send
// button. Keeps no state of its own; the gestures go to `actions` with the entry.
ColumnLayout {
    id: view

    required property ChangeAsk ask
    required property Write.WriteResultModel check
    required property AskEntry entry
    required property AskCardActionsObject actions
    property bool learning: true
    // The question box is a live text input (false: it shows the typed text).
    property bool liveInput: true

    spacing: AskCardMetrics.changeSpacing

    ChangeAskPresenter {
        id: presenter
        ask: view.ask
        check: view.check
        learning: view.learning
    }

    function send() {
        if (view.actions)
            view.actions.sendChangeAsk(view.entry, view.ask)
    }

    // A question at the trailing edge on a rounded panel.
    component QuestionBubble: Item {
        id: bubble
        required property string question
        // The width of the thread (known before the layout places the row).
        required property real availableWidth
        Layout.fillWidth: true
        Layout.topMargin: AskCardMetrics.questionGap
        implicitHeight: box.height
        Rectangle {
            id: box
            anchors.right: parent.right
            width: label.width + 2 * AskCardMetrics.questionInsetH
            height: label.implicitHeight + 2 * AskCardMetrics.questionInsetV
            radius: AskCardMetrics.questionRadius
            color: Ui.Palette.card
            Ui.PlainLabel {
                id: label
                x: AskCardMetrics.questionInsetH
                y: AskCardMetrics.questionInsetV
                width: Math.min(implicitWidth, Math.max(0, bubble.availableWidth - AskCardMetrics.questionLead
                                                           - 2 * AskCardMetrics.questionInsetH))
                text: bubble.question
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Ui.Palette.text
                font.family: Ui.Theme.fontFamily
                font.pixelSize: AskCardMetrics.smallText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    Item {
        implicitHeight: AskCardMetrics.changeGap - view.spacing
        visible: implicitHeight > 0
    }

    Repeater {
        model: view.ask.turns
        delegate: ColumnLayout {
            id: turn
            required property var modelData
            // The delegate's own view of the thread (a delegate reaches outside ids only through it).
            readonly property real viewWidth: view.width // qmllint disable unqualified
            Layout.fillWidth: true
            spacing: view.spacing // qmllint disable unqualified

            QuestionBubble {
                question: turn.modelData.question
                availableWidth: turn.viewWidth
            }
            TextEdit {
                Layout.fillWidth: true
                text: turn.modelData.answer
                readOnly: true
                selectByMouse: true
                activeFocusOnPress: false
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                color: Ui.Palette.text
                selectionColor: Ui.Palette.accentSoft
                selectedTextColor: Ui.Palette.text
                font.family: Ui.Theme.fontFamily
                font.pixelSize: AskCardMetrics.bodyText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    QuestionBubble {
        visible: view.ask.hasPending
        question: view.ask.pending
        availableWidth: view.width
    }
    RowLayout {
        visible: view.ask.hasPending
        spacing: AskCardMetrics.progressSpacing
        Ui.Spinner {}
        Ui.PlainLabel {
            text: Ui.L.text("state.generating")
            color: Ui.Palette.textMuted
            font.family: Ui.Theme.fontFamily
            font.pixelSize: AskCardMetrics.smallText
        }
    }

    RowLayout {
        Layout.fillWidth: true
        visible: view.ask.hasFailure
        spacing: AskCardMetrics.failureSpacing
        Ui.PlainLabel {
            Layout.fillWidth: true
            text: view.ask.failure
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Ui.Palette.textSecondary
            font.family: Ui.Theme.fontFamily
            font.pixelSize: AskCardMetrics.smallText
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        AskChip {
            text: Ui.L.text("common.retry")
            iconName: "rotateCw"
            onClicked: view.send()
        }
    }

    AskChip {
        visible: presenter.notes === ChangeAskPresenter.Add
        text: Ui.L.text("ask.change.addToNotes")
        kind: "save"
        usable: !view.ask.notes.adding
        onClicked: if (view.actions) view.actions.addChangeAskToNotes(view.entry, view.ask)
    }
    Ui.PlainLabel {
        visible: presenter.notes === ChangeAskPresenter.Added
        text: "✓ " + Ui.L.text("ask.change.added")
        color: Ui.Palette.saved
        font.family: Ui.Theme.fontFamily
        font.pixelSize: AskCardMetrics.smallText
        font.weight: Font.DemiBold
    }

    Ui.PlainLabel {
        Layout.fillWidth: true
        visible: view.ask.limitReached
        text: Ui.L.text("ask.followup.limit")
        wrapMode: Text.Wrap
        color: Ui.Palette.textMuted
        font.family: Ui.Theme.fontFamily
        font.pixelSize: AskCardMetrics.smallText
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: AskCardMetrics.inputRowGap
        spacing: AskCardMetrics.inputRowSpacing

        Rectangle {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignBottom
            // Tall enough for the whole placeholder while the box is empty.
            implicitHeight: Math.max(view.liveInput ? view.ask.inputHeight
                                                    : Math.max(AskCardMetrics.inputMinHeight, typed.implicitHeight),
                                     placeholder.visible ? placeholder.implicitHeight + 2 * AskCardMetrics.inputInsetV
                                                         : 0)
            enabled: !view.ask.limitReached
            opacity: enabled ? 1 : Ui.Metrics.disabledOpacity
            radius: AskCardMetrics.questionRadius
            color: Ui.Palette.inputFill
            border.width: Ui.Metrics.borderWidth
            border.color: Ui.Palette.inputBorder

            Write.TextInput {
                id: input
                anchors.fill: parent
                visible: view.liveInput
                text: view.ask.input
                minHeight: AskCardMetrics.inputMinHeight
                maxHeight: AskCardMetrics.inputMaxHeight
                fontSize: AskCardMetrics.bodyText
                accessibleName: Ui.L.text("check.ask.aria")
                onEdited: text => view.ask.input = text
                onMeasuredHeightChanged: view.ask.inputHeight = measuredHeight
                onSubmitted: view.send()
                onEscaped: if (view.actions) view.actions.escapeChangeAsk(view.entry)
                onTab: event => event.accepted = view.ask.fillDefaultQuestion()
                Component.onCompleted: {
                    view.ask.inputHeight = measuredHeight
                    view.ask.textView = input.input
                }
            }
            Ui.PlainLabel {
                id: typed
                anchors.left: parent.left
                anchors.right: parent.right
                visible: !view.liveInput
                leftPadding: AskCardMetrics.inputInsetH
                rightPadding: AskCardMetrics.inputInsetH
                topPadding: AskCardMetrics.inputInsetV
                bottomPadding: AskCardMetrics.inputInsetV
                text: view.ask.input
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Ui.Palette.inputText
                font.family: Ui.Theme.fontFamily
                font.pixelSize: AskCardMetrics.bodyText
            }
            // The placeholder while the box is empty; clicks pass through to the input.
            Ui.PlainLabel {
                id: placeholder
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.leftMargin: AskCardMetrics.hintInsetLeading
                anchors.rightMargin: AskCardMetrics.hintInsetTrailing
                anchors.topMargin: AskCardMetrics.inputInsetV
                visible: view.ask.input === ""
                text: view.ask.placeholder
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Ui.Palette.placeholder
                font.family: Ui.Theme.fontFamily
                font.pixelSize: AskCardMetrics.bodyText
            }
        }

        Ui.IconButton {
            Layout.alignment: Qt.AlignBottom
            Layout.bottomMargin: AskCardMetrics.sendGapBelow
            label: Ui.L.text("ask.send")
            icon.name: "arrowUp"
            enabled: view.ask.canSend
            onClicked: view.send()
        }
    }
}
