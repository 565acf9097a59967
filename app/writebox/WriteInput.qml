import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Write as Write
import Vantrop.Writebox

// The writing box's input: the shared multi-line input bound to one WriteBoxModel, to which it reports the whole
// text (composed text included), the committed text, whether an input method is composing and its measured height,
// each only when it changed. The model's own text never flows back; the owner puts a text in through
// WriteBoxModel.putInput.
Item {
    id: root

    required property WriteBoxModel model
    // The text field itself.
    readonly property Item field: input.input

    signal submitted()
    signal escaped()

    function takeFocus() {
        input.takeFocus()
    }

    // The field's text with the input method's composed text at the caret.
    function wholeText() {
        const area = input.input
        if (area.preeditText === "")
            return area.text
        const at = area.cursorPosition
        return area.text.slice(0, at) + area.preeditText + area.text.slice(at)
    }

    function sync() {
        const area = input.input
        root.model.text = root.wholeText()
        root.model.committedText = area.text
        root.model.composing = area.inputMethodComposing
        root.model.inputHeight = input.measuredHeight
    }

    implicitWidth: input.implicitWidth
    implicitHeight: root.model.inputHeight

    Write.TextInput {
        id: input
        anchors.fill: parent
        text: ""
        minHeight: WriteBoxMetrics.inputMinHeight
        maxHeight: WriteBoxMetrics.inputMaxHeight
        fontSize: WriteBoxMetrics.inputText
        insetH: WriteBoxMetrics.inputInsetH
        accessibleName: Ui.L.text("writeBox.input.aria")
        onEdited: root.sync()
        onSubmitted: root.submitted()
        onEscaped: root.escaped()
        onMeasuredHeightChanged: root.sync()
    }

    Connections {
        target: input.input
        function onPreeditTextChanged() {
            root.sync()
        }
        function onInputMethodComposingChanged() {
            root.sync()
        }
    }

    Connections {
        target: root.model
        function onInputPut(text) {
            Qt.inputMethod.commit() // qmllint disable
            const area = input.input
            area.text = text
            area.cursorPosition = area.length
            root.sync()
        }
    }

    Component.onCompleted: {
        root.model.attachInput(true)
        root.sync()
    }
    Component.onDestruction: root.model.attachInput(false)
}
