import QtQuick
import QtQuick.Templates as T
import Vantrop.Ui as Ui

// A label over a one-line text field. `value` is shown; every keystroke is reported through `edited`, so the model
// owns the text (and may rewrite it).
Column {
    id: field

    required property string label
    property string value: ""
    property string placeholder: ""
    property bool secure: false
    readonly property alias input: input

    signal edited(string text)
    // Return or Enter in the field.
    signal submitted()

    // Takes the keyboard focus as a Tab press would, so the field shows it.
    function takeFocus() {
        input.forceActiveFocus(Qt.TabFocusReason)
    }

    spacing: Ui.Metrics.loginLabelGap

    Ui.PlainLabel {
        text: field.label
        color: Ui.Palette.textSecondary
        font.pixelSize: Ui.Metrics.textSmall
        font.weight: Font.DemiBold
        Accessible.ignored: true
    }

    T.TextField {
        id: input
        width: field.width
        implicitHeight: Ui.Metrics.fieldHeight
        leftPadding: Ui.Metrics.loginFieldPadding
        rightPadding: Ui.Metrics.loginFieldPadding
        verticalAlignment: TextInput.AlignVCenter
        font.pixelSize: Ui.Metrics.textControl
        color: Ui.Palette.inputText
        selectionColor: Ui.Palette.accent
        selectedTextColor: Ui.Palette.selectedText
        placeholderText: field.placeholder
        placeholderTextColor: Ui.Palette.placeholder
        echoMode: field.secure ? TextInput.Password : TextInput.Normal
        selectByMouse: true
        text: field.value
        onTextEdited: field.edited(text)
        onAccepted: field.submitted()

        Accessible.name: field.label

        Ui.PlainLabel {
            x: input.leftPadding
            width: input.width - input.leftPadding - input.rightPadding
            height: input.height
            verticalAlignment: Text.AlignVCenter
            text: input.placeholderText
            font: input.font
            color: input.placeholderTextColor
            elide: Text.ElideRight
            visible: input.length === 0 && input.preeditText === ""
            Accessible.ignored: true
        }

        background: Rectangle {
            radius: Ui.Metrics.radiusControl
            color: Ui.Palette.inputFill
            border.width: input.activeFocus ? Ui.Metrics.focusWidth : Ui.Metrics.borderWidth
            border.color: input.activeFocus ? Ui.Palette.focusBorder : Ui.Palette.inputBorder
        }
    }
}
