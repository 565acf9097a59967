import QtQuick
import QtQuick.Layouts
import Vantrop.Ui as Ui
import Vantrop.Cards as Cards
import Vantrop.Write as Write
import Vantrop.Ask

// The body of a grammar card: the meaning row with its sentence star, the writing-mode chips and the scene menu,
// then with a result the marked text, the change list (with the change-question boxes when shown inline) and the
// copy, copy-back and replace chips with the marks toggle.
ColumnLayout {
    id: body

    required property AskEntry entry
    required property Cards.GrammarModel grammar
    required property Write.WriteResultModel check
    required property ChangeAskModel changes
    required property AskCardActionsObject actions
    // The card's presenter: the learning mode, the meaning, the mode chips' and the scene menu's state, the chips.
    required property AskCardPresenter presenter
    // Shown in the sidebar: change questions open under their changes and the change list does not scroll.
    property bool inline: true
    property bool liveInput: true

    spacing: AskCardMetrics.grammarSpacing

    Write.ResultLines {
        id: lines
        check: body.check
    }

    RowLayout {
        Layout.fillWidth: true
        visible: body.presenter.grammarBody.grammarMeaning !== ""
        spacing: AskCardMetrics.grammarSpacing
        TextEdit {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            text: body.presenter.grammarBody.grammarMeaning
            readOnly: true
            selectByMouse: true
            activeFocusOnPress: false
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            color: Ui.Palette.textSecondary
            selectionColor: Ui.Palette.accentSoft
            selectedTextColor: Ui.Palette.text
            font.family: Ui.Theme.fontFamily
            font.pixelSize: AskCardMetrics.smallText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Write.SentenceStar {
            Layout.alignment: Qt.AlignTop
            visible: body.presenter.learning && body.grammar.hasResult && lines.starOffered
            state: lines.star
            onSave: group => { if (body.actions) body.actions.saveSentence(body.entry, group) }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: AskCardMetrics.grammarSpacing
        Write.WriteModeChips {
            Layout.fillWidth: true
            foreign: body.presenter.grammarBody.grammarForeign
            selected: body.grammar.mode
            onChoose: mode => { if (body.actions) body.actions.setMode(body.entry, mode) }
        }
        AskSceneMenu {
            Layout.alignment: Qt.AlignTop
            label: body.presenter.grammarBody.sceneLabel
            scenes: body.presenter.grammarBody.scenes
            onChoose: scene => { if (body.actions) body.actions.setScene(body.entry, scene) }
        }
    }

    Write.WriteResultView {
        Layout.fillWidth: true
        visible: body.grammar.hasResult
        check: body.check
        faded: false
        showMarks: body.grammar.showMarks
        cleanHint: Ui.L.text("check.clean.hint")
        showsMeaning: false
        savesSentence: false
    }

    Write.WriteWhyView {
        Layout.fillWidth: true
        check: body.check
        maxHeight: AskCardMetrics.whyMax
        scrolls: !body.inline
        // In the sidebar a change's ask button opens its question box; elsewhere the explanation page answers.
        asks: true
        askTip: body.inline ? Ui.L.text("ask.change.tip") : Ui.L.text("check.ask.tip")
        keeps: body.presenter.learning
        stars: false
        asksSentences: true
        savesSentences: body.presenter.learning
        below: body.inline ? changeBox : null
        onAsk: change => { if (body.actions) body.actions.askAbout(body.entry, change) }
        onAskSentence: changes => { if (body.actions) body.actions.askSentence(body.entry, changes) }
        onKeep: changes => { if (body.actions) body.actions.keep(body.entry, changes) }
        onSaveSentence: group => { if (body.actions) body.actions.saveSentence(body.entry, group) }
        onWhyToggled: check.whyPanel.setWhyOpen(!check.whyPanel.whyOpen)
        onUndoToggled: change => check.toggleUndo(change)
    }

    RowLayout {
        Layout.fillWidth: true
        visible: body.grammar.hasResult
        spacing: AskCardMetrics.grammarSpacing
        Write.WrapLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: AskCardMetrics.chipSpacing
            lineSpacing: AskCardMetrics.chipSpacing
            AskChip {
                text: Ui.L.text("common.copy")
                iconName: "copy"
                onClicked: if (body.actions) body.actions.copy(body.presenter.grammarBody.grammarCopyText)
            }
            AskChip {
                visible: body.presenter.grammarBody.showsCopyBack
                text: Ui.L.text("check.copyBack")
                iconName: "copy"
                tip: Ui.L.text("check.copyBack.tip")
                onClicked: if (body.actions) body.actions.copyBack(body.entry)
            }
            AskChip {
                visible: body.presenter.grammarBody.showsReplace
                text: Ui.L.text("check.replace")
                iconName: "cornerDownLeft"
                tip: Ui.L.text("check.replace.tip")
                usable: body.presenter.grammarBody.replaceEnabled
                onClicked: if (body.actions) body.actions.replace(body.entry)
            }
        }
        Ui.IconButton {
            Layout.alignment: Qt.AlignTop
            visible: body.check.hasDiff
            label: body.grammar.showMarks ? Ui.L.text("check.hideMarks") : Ui.L.text("check.showMarks")
            icon.name: body.grammar.showMarks ? "eyeOff" : "eye"
            onClicked: body.grammar.showMarks = !body.grammar.showMarks
        }
    }

    // The question box under a change, when the change has a thread.
    Component {
        id: changeBox
        Item {
            id: boxHost
            // Set by the change list to the row's change index.
            property int change: -1
            implicitHeight: thread.ask ? threadView.implicitHeight + AskCardMetrics.changeGap : 0
            visible: thread.ask !== null

            ChangeAskSlot {
                id: thread
                entry: body.entry // qmllint disable unqualified
                index: boxHost.change
            }
            Loader {
                id: threadView
                y: AskCardMetrics.changeGap
                width: parent.width
                active: thread.ask !== null
                sourceComponent: ChangeAskView {
                    objectName: thread.anchorId // qmllint disable unqualified
                    ask: thread.ask // qmllint disable unqualified
                    check: body.check // qmllint disable unqualified
                    entry: body.entry // qmllint disable unqualified
                    actions: body.actions // qmllint disable unqualified
                    learning: body.presenter.learning // qmllint disable unqualified
                    liveInput: body.liveInput // qmllint disable unqualified
                }
            }
        }
    }
}
