import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Cards
import Vantrop.Write as Write

// The grammar check card: the text to check, the writing-mode chips, the state of the check or its marked result,
// the change list and the action row (copy back, replace, explain, show or hide the marks). Binds and forwards: the owner
// passes its text and flags and connects the gestures.
ColumnLayout {
    id: card

    required property GrammarModel grammar
    // The text to check; the live input reports edits through `textEdited`.
    required property string text
    // true: the text is edited in place; false: it is shown read-only (at most three lines).
    property bool liveInput: true
    // Offers the keep controls and the sentence stars.
    property bool keepsLibrary: false
    // The source application is there to receive the corrected text.
    property bool targetAvailable: false
    // Before a result: whether the text reads as the user's own language (the chips then start from it).
    property bool nativeInput: false
    // The card may offer questions about single changes and sentences.
    property bool canAsk: false
    property real inputMax: CardMetrics.grammarInputMax
    property real resultMax: CardMetrics.grammarResultMax
    property real whyMax: CardMetrics.grammarWhyMax

    readonly property var check: grammar.check
    readonly property int phase: grammar.phase
    readonly property bool foreign: grammar.hasResult ? !check.isEnglish : nativeInput

    signal textEdited(string text)
    signal run()
    signal retry()
    signal login()
    signal setMode(string mode)
    signal copyBack()
    signal replace()
    signal explain()
    signal close()
    signal ask(int change)
    signal keep(var changes)
    signal saveSentence(int group)
    signal askSentence(var changes)
    // The marks button was pressed: the result's marks show or hide.
    signal marksToggled()

    // Puts the keyboard focus into the card's input.
    function focusInput() {
        input.takeFocus()
    }

    spacing: CardMetrics.grammarSpacing

    // The input box: the live input or the read-only text, the placeholder over it while the text is empty.
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: card.liveInput ? card.grammar.inputHeight
                                       : Math.max(CardMetrics.inputMinHeight, readOnlyText.implicitHeight)
        radius: CardMetrics.boxRadius
        color: Ui.Palette.subtle

        Write.TextInput {
            id: input
            anchors.fill: parent
            visible: card.liveInput
            text: card.text
            minHeight: CardMetrics.inputMinHeight
            maxHeight: card.inputMax
            fontSize: CardMetrics.grammarInputText
            accessibleName: Ui.L.text("bubble.input.aria")
            takesCommandReturn: true
            onEdited: text => card.textEdited(text)
            onMeasuredHeightChanged: card.grammar.inputHeight = measuredHeight
            onSubmitted: card.run()
            onEscaped: card.close()
            onCommandReturn: card.copyBack()
            Component.onCompleted: {
                card.grammar.inputHeight = measuredHeight
                card.grammar.addTextView(input.input)
            }
        }

        Ui.PlainLabel {
            id: readOnlyText
            anchors.left: parent.left
            anchors.right: parent.right
            visible: !card.liveInput
            leftPadding: CardMetrics.grammarTextInsetH
            rightPadding: CardMetrics.grammarTextInsetH
            topPadding: CardMetrics.grammarTextInsetV
            bottomPadding: CardMetrics.grammarTextInsetV
            text: card.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: CardMetrics.grammarReadOnlyLines
            elide: Text.ElideRight
            color: Ui.Palette.text
            font.family: Ui.Theme.fontFamily
            font.pixelSize: CardMetrics.grammarInputText
        }

        Ui.PlainLabel {
            anchors.fill: parent
            anchors.leftMargin: CardMetrics.hintInsetLeading
            anchors.rightMargin: CardMetrics.hintInsetTrailing
            anchors.topMargin: CardMetrics.hintInsetV
            anchors.bottomMargin: CardMetrics.hintInsetV
            visible: card.text === ""
            text: Ui.L.text("check.input.placeholder")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Ui.Palette.textMuted
            font.family: Ui.Theme.fontFamily
            font.pixelSize: CardMetrics.grammarInputText
        }
    }

    Write.WriteModeChips {
        Layout.fillWidth: true
        foreign: card.foreign
        selected: card.grammar.mode
        onChoose: mode => card.setMode(mode)
    }

    // The state of the check.
    Ui.PlainLabel {
        Layout.fillWidth: true
        visible: card.phase === GrammarModel.Idle
        text: Ui.L.text("check.input.hint")
        wrapMode: Text.Wrap
        color: Ui.Palette.textMuted
        font.family: Ui.Theme.fontFamily
        font.pixelSize: CardMetrics.grammarHintText
    }

    Row {
        visible: card.phase === GrammarModel.Working
        spacing: CardMetrics.grammarProgressSpacing
        Ui.Spinner {
            anchors.verticalCenter: parent.verticalCenter
        }
        Ui.PlainLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: Ui.L.text("check.checking")
            color: Ui.Palette.textMuted
            font.family: Ui.Theme.fontFamily
            font.pixelSize: CardMetrics.grammarStateText
        }
    }

    RowLayout {
        Layout.fillWidth: true
        visible: card.phase === GrammarModel.Failed
        spacing: CardMetrics.grammarRowSpacing
        Ui.PlainLabel {
            Layout.fillWidth: true
            text: card.grammar.failureText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Ui.Palette.error
            font.family: Ui.Theme.fontFamily
            font.pixelSize: CardMetrics.grammarStateText
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        CardPlainButton {
            text: Ui.L.text("common.retry")
            iconName: "rotateCw"
            iconSize: CardMetrics.plainIcon
            font.pixelSize: CardMetrics.grammarStateText
            onClicked: card.retry()
        }
    }

    RowLayout {
        Layout.fillWidth: true
        visible: card.phase === GrammarModel.NeedLogin
        spacing: CardMetrics.grammarRowSpacing
        Ui.PlainLabel {
            Layout.fillWidth: true
            text: Ui.L.text("check.loginToCheck")
            wrapMode: Text.Wrap
            color: Ui.Palette.textMuted
            font.family: Ui.Theme.fontFamily
            font.pixelSize: CardMetrics.grammarStateText
        }
        Ui.VanButton {
            size: Ui.VanButton.Small
            text: Ui.L.text("common.login")
            onClicked: card.login()
        }
    }

    // The result with its marks, at most resultMax high.
    Item {
        Layout.fillWidth: true
        visible: card.phase === GrammarModel.Done
        implicitHeight: Math.min(result.implicitHeight, card.resultMax)

        Flickable {
            id: resultScroll
            anchors.fill: parent
            contentWidth: width
            contentHeight: result.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height

            Write.WriteResultView {
                id: result
                width: resultScroll.width
                check: card.check
                showMarks: card.grammar.showMarks
                cleanHint: Ui.L.text("check.clean.hint")
                showsMeaning: true
                savesSentence: card.keepsLibrary
                onSaveSentence: group => card.saveSentence(group)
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

    Write.WriteWhyView {
        Layout.fillWidth: true
        check: card.check
        maxHeight: card.whyMax
        scrolls: true
        asks: card.canAsk
        keeps: card.keepsLibrary
        asksSentences: card.canAsk
        savesSentences: card.keepsLibrary
        onAsk: change => card.ask(change)
        onKeep: changes => card.keep(changes)
        onAskSentence: changes => card.askSentence(changes)
        onSaveSentence: group => card.saveSentence(group)
        onWhyToggled: check.whyPanel.setWhyOpen(!check.whyPanel.whyOpen)
        onUndoToggled: change => check.toggleUndo(change)
    }

    // The action row.
    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: CardMetrics.grammarActionsGap
        spacing: CardMetrics.grammarRowSpacing

        CardTipButton {
            kind: Ui.VanButton.Primary
            text: Ui.L.text("check.copyBack")
            iconName: "copy"
            tip: Ui.L.text("check.copyBack.tip")
            usable: card.grammar.hasResult
            onClicked: card.copyBack()
        }
        CardTipButton {
            visible: !card.check.isClean
            text: Ui.L.text("check.replace")
            iconName: "cornerDownLeft"
            // Without a field to write into, the tip says why Replace is off.
            tip: card.targetAvailable ? Ui.L.text("check.replace.tip") : Ui.L.text("check.replace.readOnly.tip")
            usable: card.grammar.hasResult && card.targetAvailable
            onClicked: card.replace()
        }
        CardTipButton {
            visible: card.grammar.hasResult
            text: Ui.L.text("tab.explain")
            tip: Ui.L.text("check.explain.tip")
            accessibleName: Ui.L.text("check.explain.aria")
            onClicked: card.explain()
        }
        Item {
            Layout.fillWidth: true
        }
        Ui.IconButton {
            visible: card.grammar.hasResult && card.check.hasDiff
            label: card.grammar.showMarks ? Ui.L.text("check.hideMarks") : Ui.L.text("check.showMarks")
            icon.name: card.grammar.showMarks ? "eyeOff" : "eye"
            onClicked: card.marksToggled()
        }
    }
}
