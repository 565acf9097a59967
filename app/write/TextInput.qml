import QtQuick
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Write

// The multi-line plain-text input of every check, question and follow-up. `text` is shown; the user's changes come
// back through `edited`, and a text set from outside never replaces one that an input method is composing (it
// arrives once the composition ends, the caret at its end). Grows from `minHeight` to `maxHeight` (`maxHeight` wins
// when they cross) and scrolls beyond. While an input method composes every key is the composition's; otherwise
// Return or Enter submits, Shift+Return breaks the line, Ctrl+Return is `commandReturn` when the owner takes it
// (`takesCommandReturn`) and submits otherwise, Escape is `escaped`. Tab asks `tab(event)`: a handler that sets
// `event.accepted` takes the key, otherwise the focus moves on. A paste reports the whole text before and after;
// with `reportsSelectionPastes` so do a middle-click paste of the X selection and a drop of text, which insert text
// without a paste key. Only plain text: rich text pasted or dropped in is inserted as its plain text.
Item {
    id: root

    required property string text
    property real minHeight: WriteMetrics.inputMinHeight
    property real maxHeight: WriteMetrics.inputMaxHeight
    property real fontSize: Ui.Metrics.textControl
    property int fontWeight: Font.Normal
    property string accessibleName: ""
    property bool takesCommandReturn: false
    property real insetH: WriteMetrics.inputInsetH
    property bool reportsSelectionPastes: false
    // The laid-out text's height plus the insets, rounded up and clamped.
    readonly property real measuredHeight: Math.min(Math.max(Math.ceil(area.contentHeight + area.topPadding
                                                                       + area.bottomPadding), root.minHeight),
                                                    root.maxHeight)
    readonly property bool composing: area.inputMethodComposing
    readonly property alias input: area

    signal edited(string text)
    signal submitted()
    signal escaped()
    signal commandReturn()
    signal pasted(string before, string after)
    signal tab(var event)

    function takeFocus() {
        area.forceActiveFocus(Qt.OtherFocusReason)
    }

    // The outside text, unless an input method is composing.
    function adoptText() {
        if (area.inputMethodComposing || area.text === root.text)
            return
        area.shownText = root.text
        area.text = root.text
        area.cursorPosition = area.length
    }

    onTextChanged: adoptText()
    Timer {
        id: adoptLater
        interval: 0
        onTriggered: root.adoptText()
    }
    Component.onCompleted: adoptText()

    implicitWidth: WriteMetrics.inputWidth
    implicitHeight: measuredHeight

    Flickable {
        id: flick
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: area.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height

        T.TextArea.flickable: T.TextArea {
            id: area
            // The committed text last seen in the field.
            property string shownText: ""
            // Between a middle-button press and the end of its release: the text before it, reported with the text
            // after it when the release pastes the X selection.
            property bool selectionPaste: false
            property string beforeSelectionPaste: ""
            implicitWidth: flick.width
            implicitHeight: contentHeight + topPadding + bottomPadding
            leftPadding: root.insetH
            rightPadding: root.insetH
            topPadding: WriteMetrics.inputInsetV
            bottomPadding: WriteMetrics.inputInsetV
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            font.family: Ui.Theme.fontFamily
            font.pixelSize: root.fontSize
            font.weight: root.fontWeight
            color: Ui.Palette.text
            selectionColor: Ui.Palette.accentSoft
            selectedTextColor: Ui.Palette.text
            selectByMouse: true
            activeFocusOnTab: true
            // Only the user's changes are reported; the owner's text arrives through adoptText (never a binding,
            // which would replace a composition).
            // A composition's start and end signal a change of an unchanged text: only real changes count.
            onTextChanged: {
                if (text === area.shownText)
                    return
                area.shownText = text
                if (text !== root.text)
                    root.edited(text)
                if (area.selectionPaste) {
                    area.selectionPaste = false
                    root.pasted(area.beforeSelectionPaste, text)
                }
            }
            // The outside text arrives once the composition has ended and its event is done.
            onInputMethodComposingChanged: if (!inputMethodComposing) adoptLater.restart()

            Accessible.name: root.accessibleName

            // Watches the middle button without taking it from the field, which pastes on its release.
            PointHandler {
                acceptedButtons: Qt.MiddleButton
                enabled: root.reportsSelectionPastes
                onActiveChanged: {
                    if (active) {
                        area.beforeSelectionPaste = area.text
                        area.selectionPaste = true
                    } else {
                        selectionPasteEnd.restart()
                    }
                }
            }
            Timer {
                id: selectionPasteEnd
                interval: 0
                onTriggered: area.selectionPaste = false
            }

            cursorDelegate: Rectangle {
                id: caret
                // The field it blinks in (a delegate reaches outside ids only through this).
                readonly property T.TextArea field: area // qmllint disable unqualified
                property bool lit: true
                width: Ui.Metrics.borderWidth
                color: Ui.Palette.accent
                visible: field.cursorVisible && lit
                Timer {
                    interval: Qt.styleHints.cursorFlashTime / 2 // qmllint disable
                    running: caret.field.cursorVisible && interval > 0
                    repeat: true
                    onRunningChanged: caret.lit = true
                    onTriggered: caret.lit = !caret.lit
                }
                Connections {
                    target: caret.field
                    function onCursorPositionChanged() {
                        caret.lit = true
                    }
                }
            }

            Keys.onPressed: event => {
                if (area.inputMethodComposing) {
                    // The composition's keys are the input method's: Return confirms it there and never submits.
                    if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                        event.accepted = true
                    return
                }
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    if ((event.modifiers & Qt.ControlModifier) && root.takesCommandReturn) {
                        event.accepted = true
                        root.commandReturn()
                    } else if (!(event.modifiers & Qt.ShiftModifier)) {
                        event.accepted = true
                        root.submitted()
                    }
                } else if (event.key === Qt.Key_Escape) {
                    event.accepted = true
                    root.escaped()
                } else if (event.matches(StandardKey.Paste)) {
                    event.accepted = true
                    const before = area.text
                    area.paste()
                    root.pasted(before, area.text)
                }
            }
            Keys.onTabPressed: event => {
                if (area.inputMethodComposing) {
                    event.accepted = false
                    return
                }
                event.accepted = true
                const request = { accepted: false }
                root.tab(request)
                if (!request.accepted)
                    area.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
            }
            Keys.onBacktabPressed: event => {
                event.accepted = true
                area.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
            }
        }
    }

    // A drop of text goes in where it is dropped, reported as a paste.
    DropArea {
        anchors.fill: parent
        enabled: root.reportsSelectionPastes
        onEntered: drag => drag.accepted = drag.hasText && !area.inputMethodComposing
        onDropped: drop => {
            if (!drop.hasText || area.inputMethodComposing)
                return
            const point = mapToItem(area, drop.x, drop.y)
            const at = area.positionAt(point.x, point.y)
            const before = area.text
            area.insert(at, drop.text)
            area.cursorPosition = at + drop.text.length
            area.forceActiveFocus(Qt.MouseFocusReason)
            drop.acceptProposedAction()
            root.pasted(before, area.text)
        }
    }
}
