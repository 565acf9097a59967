import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Cards

// A stand-in for the writing kit's text input until that one is in the build (same properties and signals).
Item {
    id: root

    required property string text
    property real minHeight: CardMetrics.inputMinHeight
    property real maxHeight: CardMetrics.followupInputMax
    property real fontSize: CardMetrics.answerText
    property string accessibleName: ""
    property bool takesCommandReturn: false
    readonly property real measuredHeight: Math.min(Math.max(Math.ceil(area.implicitHeight), root.minHeight),
                                                    root.maxHeight)
    readonly property alias input: area

    signal edited(string text)
    signal submitted()
    signal escaped()
    signal commandReturn()
    signal tab(var event)

    function takeFocus() {
        area.forceActiveFocus(Qt.OtherFocusReason)
    }

    onTextChanged: if (!area.inputMethodComposing && area.text !== root.text) area.text = root.text
    implicitHeight: measuredHeight

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: area.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        TextEdit {
            id: area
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
            onTextChanged: if (text !== root.text) root.edited(text)
            Keys.onPressed: event => {
                if (area.inputMethodComposing)
                    return
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    event.accepted = !(event.modifiers & Qt.ShiftModifier) || (event.modifiers & Qt.ControlModifier)
                    if ((event.modifiers & Qt.ControlModifier) && root.takesCommandReturn)
                        root.commandReturn()
                    else if (event.accepted)
                        root.submitted()
                } else if (event.key === Qt.Key_Escape) {
                    root.escaped()
                    event.accepted = true
                } else if (event.key === Qt.Key_Tab) {
                    event.accepted = false
                    root.tab(event)
                    if (!event.accepted) {
                        area.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                        event.accepted = true
                    }
                }
            }
        }
    }
}
