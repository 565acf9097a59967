import QtQuick
import QtQuick.Layouts
import Vantrop.Ui as Ui
import Vantrop.Notes

// One grammar point: its title and category, the rule, examples, contrast and notes, the history of where it was
// met (each occurrence opens its writing record) and the two-step delete.
ColumnLayout {
    id: root

    required property GrammarNotesModel model

    readonly property var point: model.pageView.point

    spacing: 0

    NoteBackButton {
        Layout.topMargin: NotesMetrics.backTop
        onClicked: root.model.back()
    }
    NoteSelectableText {
        Layout.fillWidth: true
        Layout.topMargin: NotesMetrics.titleTop
        text: root.point.title ?? ""
        font.pixelSize: NotesMetrics.titleText
        font.weight: Font.DemiBold
    }
    NoteText {
        Layout.fillWidth: true
        Layout.topMargin: NotesMetrics.categoryTop
        text: root.point.categoryLine ?? ""
        color: Ui.Palette.textMuted
        font.pixelSize: NotesMetrics.smallText
    }
    NoteTextSection {
        Layout.fillWidth: true
        title: root.point.ruleTitle ?? ""
        text: root.point.rule ?? ""
    }

    NoteSectionHeader {
        Layout.fillWidth: true
        visible: examples.count > 0
        title: root.point.examplesTitle ?? ""
    }
    Repeater {
        id: examples
        model: root.point.examples ?? []
        delegate: NoteSelectableText {
            required property string modelData
            Layout.fillWidth: true
            Layout.topMargin: NotesMetrics.textTop
            text: modelData
        }
    }

    NoteTextSection {
        Layout.fillWidth: true
        title: root.point.contrastTitle ?? ""
        text: root.point.contrast ?? ""
    }

    NoteSectionHeader {
        Layout.fillWidth: true
        visible: notes.count > 0
        title: root.point.notesTitle ?? ""
    }
    Repeater {
        id: notes
        model: root.point.notes ?? []
        delegate: NoteSelectableText {
            required property string modelData
            Layout.fillWidth: true
            Layout.topMargin: NotesMetrics.textTop
            text: modelData
        }
    }

    NoteSectionHeader {
        Layout.fillWidth: true
        visible: history.count > 0
        title: root.point.historyTitle ?? ""
    }
    ColumnLayout {
        Layout.fillWidth: true
        visible: history.count > 0
        spacing: NotesMetrics.cardSpacing
        Repeater {
            id: history
            model: root.point.history ?? []
            delegate: NoteCard {
                id: occurrence
                required property var modelData
                Layout.fillWidth: true
                rowSpacing: NotesMetrics.historyRows
                accessibleName: modelData.text
                onOpen: root.model.open(modelData.recordId) // qmllint disable unqualified

                NoteText {
                    Layout.fillWidth: true
                    text: occurrence.modelData.text
                    color: NotesPalette.wrong
                    extraSpacing: NotesMetrics.lineSpacing
                }
                NoteText {
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: occurrence.modelData.corrected
                    color: Ui.Palette.success
                    extraSpacing: NotesMetrics.lineSpacing
                }
                NoteText {
                    Layout.fillWidth: true
                    Layout.topMargin: NotesMetrics.historyLineTop
                    text: occurrence.modelData.meta
                    color: Ui.Palette.textMuted
                    font.pixelSize: NotesMetrics.smallText
                }
            }
        }
    }

    NoteDeleteButton {
        Layout.topMargin: NotesMetrics.deleteTop
        text: root.model.deleteText
        confirming: root.model.confirmingDelete
        enabled: !root.model.deleting
        onClicked: root.model.remove()
    }
}
