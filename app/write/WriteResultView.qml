import QtQuick
import QtQuick.Layouts
import Vantrop.Ui as Ui
import Vantrop.Write

// The outcome of one writing check as one selectable paragraph: the corrected text with its changes marked in
// place (inserted words green, removed words red and struck through, undone changes in their own wording with a
// dotted underline), or a line saying the text is clean with the caller's hint; then the meaning, when asked for,
// and the note of a partial check. Takes no space without a result. `savesSentence` offers the star on the meaning
// line of a one-sentence result; its press comes back through `saveSentence` with the group's number.
ColumnLayout {
    id: view

    required property WriteResultModel check
    property bool faded: false
    property bool showMarks: true
    property string cleanHint: ""
    property bool showsMeaning: false
    property bool savesSentence: false
    // What the checked text reads (for tests and assistive technologies).
    readonly property string checkedText: marks.text

    signal saveSentence(int group)

    visible: check.hasResult
    spacing: WriteMetrics.resultSpacing

    ResultLines {
        id: lines
        check: view.check
    }

    MarkedText {
        id: marks
        check: view.check
        showMarks: view.showMarks
        document: paragraph.textDocument
        insertedColor: Ui.Palette.success
        insertedFill: Ui.Palette.savedSoft
        removedColor: Ui.Palette.danger
        removedFill: Ui.Palette.result.removedFill
        revertedColor: Ui.Palette.textSecondary
        highlightColor: Ui.Palette.result.markText
        highlightFill: Ui.Palette.result.markFill
        lineSpacing: WriteMetrics.resultLineSpacing
    }

    // The clean block.
    ColumnLayout {
        Layout.fillWidth: true
        visible: view.check.isClean
        spacing: WriteMetrics.cleanSpacing

        RowLayout {
            spacing: WriteMetrics.cleanRowSpacing
            Ui.IconView {
                icon: "check"
                size: WriteMetrics.cleanIcon
                color: Ui.Palette.success
                Layout.preferredWidth: WriteMetrics.cleanIcon
                Layout.preferredHeight: WriteMetrics.cleanIcon
            }
            Ui.PlainLabel {
                text: Ui.L.text("check.clean")
                color: Ui.Palette.success
                font.family: Ui.Theme.fontFamily
                font.pixelSize: WriteMetrics.cleanText
                font.weight: Font.DemiBold
            }
        }
        Ui.PlainLabel {
            Layout.fillWidth: true
            Layout.leftMargin: WriteMetrics.cleanHintIndent
            // The line is there even without a hint.
            Layout.minimumHeight: fontMetrics.height
            text: view.cleanHint
            wrapMode: Text.Wrap
            color: Ui.Palette.textMuted
            font.family: Ui.Theme.fontFamily
            font.pixelSize: WriteMetrics.cleanText
            FontMetrics {
                id: fontMetrics
                font.family: Ui.Theme.fontFamily
                font.pixelSize: WriteMetrics.cleanText
            }
        }
    }

    // The checked text: formatted by `marks`, never parsed as markup.
    TextEdit {
        id: paragraph
        objectName: "checkedText"
        Layout.fillWidth: true
        visible: !view.check.isClean
        readOnly: true
        selectByMouse: true
        activeFocusOnPress: false
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        color: Ui.Palette.text
        selectionColor: Ui.Palette.accentSoft
        selectedTextColor: Ui.Palette.text
        opacity: view.faded ? WriteMetrics.fadedOpacity : 1
        font.family: Ui.Theme.fontFamily
        font.pixelSize: WriteMetrics.resultText
        font.weight: Font.DemiBold
        Accessible.role: Accessible.StaticText
        Accessible.name: Ui.L.text("check.output.aria")
        Accessible.description: marks.text

        MarkLines {
            objectName: "markLines"
            anchors.fill: parent
            marks: marks
        }
    }

    // The meaning line.
    RowLayout {
        Layout.fillWidth: true
        visible: !view.check.isClean && view.showsMeaning && lines.meaning !== ""
        spacing: WriteMetrics.meaningSpacing

        TextEdit {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            readOnly: true
            selectByMouse: true
            activeFocusOnPress: false
            textFormat: TextEdit.RichText // markup: ours, around texts escaped below
            wrapMode: TextEdit.Wrap
            selectionColor: Ui.Palette.accentSoft
            font.family: Ui.Theme.fontFamily
            text: "<span style=\"font-size:" + WriteMetrics.meaningLabelText + "px; color:" + Ui.Palette.textMuted
                  + "\">" + view.escaped(Ui.L.text("check.meaning.label")) + "</span><span style=\"font-size:"
                  + WriteMetrics.meaningText + "px; color:" + Ui.Palette.textSecondary + "\">"
                  + view.escaped(lines.meaning) + "</span>"
            Accessible.role: Accessible.StaticText
            Accessible.name: Ui.L.text("check.meaning.label") + lines.meaning
        }
        SentenceStar {
            Layout.alignment: Qt.AlignTop
            visible: view.savesSentence && lines.starOffered
            state: lines.star
            onSave: group => view.saveSentence(group)
        }
    }

    Ui.PlainLabel {
        Layout.fillWidth: true
        visible: view.check.notice !== ""
        text: view.check.notice
        wrapMode: Text.Wrap
        color: Ui.Palette.textMuted
        font.family: Ui.Theme.fontFamily
        font.pixelSize: WriteMetrics.noteText
    }

    // Outside text in the meaning line's markup is escaped.
    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;")
    }
}
