import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Cards

// A stand-in for the shared text input until the writing kit's one is merged: plain multi-line text, Return
// submits, Shift+Return breaks the line, Ctrl+Return and Escape report, Tab asks `tabHook`.
Item {
    id: root

    property string text: ""
    property real minHeight: CardMetrics.inputMinHeight
    property real maxHeight: CardMetrics.followupInputMax
    property int fontSize: CardMetrics.answerText
    property string accessibleName: ""
    property var tabHook: null
    readonly property alias textView: edit

    signal edited(string text)
    signal measured(real height)
    signal submitted()
    signal escaped()
    signal commandReturned()

    onTextChanged: if (edit.text !== text && edit.preeditText === "") edit.text = text

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: edit.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        TextEdit {
            id: edit
            width: flick.width
            text: root.text
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            leftPadding: CardMetrics.inputInsetH
            rightPadding: CardMetrics.inputInsetH
            topPadding: CardMetrics.inputInsetV
            bottomPadding: CardMetrics.inputInsetV
            color: Ui.Palette.text
            selectionColor: Ui.Palette.accentSoft
            selectedTextColor: Ui.Palette.text
            font.family: Ui.Theme.fontFamily
            font.pixelSize: root.fontSize
            activeFocusOnTab: true
            Accessible.role: Accessible.EditableText
            Accessible.name: root.accessibleName
            onTextChanged: {
                if (text !== root.text)
                    root.edited(text)
                root.measured(Math.max(root.minHeight, Math.min(root.maxHeight, Math.ceil(implicitHeight))))
            }
            Component.onCompleted: root.measured(Math.max(root.minHeight,
                                                          Math.min(root.maxHeight, Math.ceil(implicitHeight))))
            Keys.onPressed: event => {
                if (edit.preeditText !== "")
                    return
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    if (event.modifiers & Qt.ControlModifier) {
                        root.commandReturned()
                        event.accepted = true
                    } else if (!(event.modifiers & Qt.ShiftModifier)) {
                        root.submitted()
                        event.accepted = true
                    }
                } else if (event.key === Qt.Key_Escape) {
                    root.escaped()
                    event.accepted = true
                } else if (event.key === Qt.Key_Tab && root.tabHook && root.tabHook()) {
                    event.accepted = true
                }
            }
        }
    }
}
