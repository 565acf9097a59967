import QtQuick
import QtQuick.Layouts
import Vantrop.Ui as Ui
import Vantrop.Notes

// One writing record: where and when it was written, the draft, the corrected output and its meaning, the
// corrected items, the questions and answers about it, and the two-step delete.
ColumnLayout {
    id: root

    required property GrammarNotesModel model

    readonly property var record: model.pageView.record

    spacing: 0

    NoteBackButton {
        Layout.topMargin: NotesMetrics.backTop
        onClicked: root.model.back()
    }
    NoteText {
        Layout.fillWidth: true
        Layout.topMargin: NotesMetrics.placeTop
        text: root.record.place ?? ""
        color: Ui.Palette.textMuted
        font.pixelSize: NotesMetrics.smallText
    }
    NoteTextSection {
        Layout.fillWidth: true
        title: root.record.draftTitle ?? ""
        text: root.record.draft ?? ""
        textColor: Ui.Palette.textSecondary
    }
    NoteTextSection {
        Layout.fillWidth: true
        title: root.record.outputTitle ?? ""
        text: root.record.output ?? ""
    }
    NoteTextSection {
        Layout.fillWidth: true
        title: root.record.meaningTitle ?? ""
        text: root.record.meaning ?? ""
        textColor: Ui.Palette.textSecondary
    }

    NoteSectionHeader {
        Layout.fillWidth: true
        visible: items.count > 0
        title: root.record.itemsTitle ?? ""
    }
    ColumnLayout {
        Layout.fillWidth: true
        visible: items.count > 0
        spacing: NotesMetrics.cardSpacing
        Repeater {
            id: items
            model: root.record.items ?? []
            delegate: NoteCard {
                id: item
                required property var modelData
                Layout.fillWidth: true
                openable: false
                rowSpacing: NotesMetrics.pointRows

                RowLayout {
                    Layout.fillWidth: true
                    spacing: NotesMetrics.rowGap
                    NoteText {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        text: item.modelData.title
                        font.weight: Font.DemiBold
                        extraSpacing: NotesMetrics.lineSpacing
                    }
                    NoteText {
                        Layout.alignment: Qt.AlignTop
                        text: item.modelData.meta
                        wrapMode: Text.NoWrap
                        color: Ui.Palette.textMuted
                        font.pixelSize: NotesMetrics.smallText
                    }
                }
                NoteText {
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: item.modelData.note
                    color: Ui.Palette.textSecondary
                    font.pixelSize: NotesMetrics.smallText
                    extraSpacing: NotesMetrics.lineSpacing
                }
            }
        }
    }

    NoteSectionHeader {
        Layout.fillWidth: true
        visible: messages.count > 0
        title: root.record.qaTitle ?? ""
    }
    Repeater {
        id: messages
        model: root.record.messages ?? []
        delegate: Item {
            id: message
            required property var modelData
            readonly property bool mine: modelData.fromUser
            Layout.fillWidth: true
            Layout.topMargin: NotesMetrics.bubbleTop
            implicitHeight: bubble.height

            Rectangle {
                id: bubble
                readonly property real widest: message.width - NotesMetrics.bubbleSide
                x: message.mine ? message.width - width : 0
                width: Math.min(widest, Math.ceil(content.implicitWidth) + 2 * NotesMetrics.bubbleInsetH)
                height: content.height + 2 * NotesMetrics.bubbleInsetV
                radius: NotesMetrics.bubbleRadius
                color: message.mine ? Ui.Palette.accent : Ui.Palette.subtle
                NoteSelectableText {
                    id: content
                    x: NotesMetrics.bubbleInsetH
                    y: NotesMetrics.bubbleInsetV
                    width: bubble.widest - 2 * NotesMetrics.bubbleInsetH
                    text: message.modelData.content
                    color: message.mine ? Ui.Palette.selectedText : Ui.Palette.text
                    selectedTextColor: color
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
