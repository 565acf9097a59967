import QtQuick
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Settings

// A one-line text field of the deletion box with its prompt inside. `value` is shown; every keystroke is reported
// through `edited`, so the model owns the text (and may rewrite it).
T.TextField {
    id: input

    // The name assistive technologies read.
    required property string label
    property string value: ""
    property bool secure: false

    signal edited(string text)

    implicitWidth: SettingsMetrics.deleteCodeWidth
    implicitHeight: SettingsMetrics.pickerHeight + Ui.Metrics.spacingSmall
    leftPadding: SettingsMetrics.pickerInset
    rightPadding: SettingsMetrics.pickerInset
    verticalAlignment: TextInput.AlignVCenter
    font.family: Ui.Theme.fontFamily
    font.pixelSize: SettingsMetrics.titleText
    color: Ui.Palette.inputText
    selectionColor: Ui.Palette.accent
    selectedTextColor: Ui.Palette.selectedText
    placeholderTextColor: Ui.Palette.placeholder
    echoMode: input.secure ? TextInput.Password : TextInput.Normal
    selectByMouse: true
    activeFocusOnTab: true
    opacity: enabled ? 1 : Ui.Metrics.disabledOpacity
    text: input.value
    // The model may keep the text as it was (a code already six digits long): the field shows the model's text
    // again, bound to it as before.
    onTextEdited: {
        input.edited(text)
        if (text !== input.value) {
            const cursor = cursorPosition
            text = Qt.binding(() => input.value)
            cursorPosition = Math.min(cursor, length)
        }
    }

    Accessible.name: input.label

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
        radius: Ui.Metrics.radiusSmall
        color: Ui.Palette.inputFill
        border.width: input.activeFocus ? Ui.Metrics.focusWidth : Ui.Metrics.borderWidth
        border.color: input.activeFocus ? Ui.Palette.focusBorder : Ui.Palette.inputBorder
    }
}
