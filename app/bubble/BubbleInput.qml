import QtQuick
import QtQuick.Templates as T
import Vantrop.Ui as Ui

// The bubble's editable text: grows from one line to `maxLines` lines and scrolls beyond. Return (or Enter) submits,
// Shift+Return breaks the line, neither while an input method composes. `text` is shown; every change the user makes
// is reported through `edited` with the new text, so the model owns the text. Its background reaches
// `Ui.Metrics.bubbleInputPaddingH` beyond the item on both sides, so its text lines up with the text around it.
Item {
    id: root

    required property string text
    required property int maxLines
    property string placeholder: ""
    property string accessibleName: ""
    // A filled box (the sidebar's input) instead of one that shows only on hover and focus.
    property bool filled: false
    readonly property alias input: area

    signal edited(string text)
    signal submitted()

    function takeFocus() {
        area.forceActiveFocus(Qt.OtherFocusReason)
    }

    implicitHeight: Math.min(area.implicitHeight, root.maxLines * Ui.Metrics.bubbleLineHeight
                             + 2 * Ui.Metrics.bubbleInputPaddingV)

    HoverHandler {
        id: hover
    }

    Rectangle {
        id: box
        x: -Ui.Metrics.bubbleInputPaddingH
        width: root.width + 2 * Ui.Metrics.bubbleInputPaddingH
        height: root.height
        radius: Ui.Metrics.radiusSmall
        color: root.filled ? Ui.Palette.inputFill
                           : (area.activeFocus || hover.hovered ? Ui.Palette.subtle : "transparent")
        border.width: area.activeFocus ? Ui.Metrics.borderWidth : 0
        border.color: Ui.Palette.accent
    }

    Flickable {
        id: flick
        anchors.fill: box
        clip: true
        contentWidth: width
        contentHeight: area.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height

        T.TextArea.flickable: T.TextArea {
            id: area
            textFormat: TextEdit.PlainText
            implicitWidth: contentWidth + leftPadding + rightPadding
            implicitHeight: contentHeight + topPadding + bottomPadding
            leftPadding: Ui.Metrics.bubbleInputPaddingH
            rightPadding: Ui.Metrics.bubbleInputPaddingH
            topPadding: Ui.Metrics.bubbleInputPaddingV
            bottomPadding: Ui.Metrics.bubbleInputPaddingV
            wrapMode: TextEdit.Wrap
            font.family: Ui.Theme.fontFamily
            font.pixelSize: Ui.Metrics.bubbleText
            font.weight: Font.DemiBold
            color: Ui.Palette.inputText
            selectionColor: Ui.Palette.accent
            selectedTextColor: Ui.Palette.selectedText
            selectByMouse: true
            activeFocusOnTab: true
            placeholderText: root.placeholder
            text: root.text
            // The model's text comes back through the binding; only the user's changes are reported.
            onTextChanged: if (text !== root.text) root.edited(text)

            Accessible.name: root.accessibleName

            Keys.onPressed: event => {
                const submit = (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                    && !(event.modifiers & Qt.ShiftModifier) && !area.inputMethodComposing
                if (submit) {
                    event.accepted = true
                    root.submitted()
                }
            }
            // Tab and Shift+Tab move the focus on rather than typing a tab.
            Keys.onTabPressed: event => {
                event.accepted = true
                area.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
            }
            Keys.onBacktabPressed: event => {
                event.accepted = true
                area.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
            }

            Ui.PlainLabel {
                x: area.leftPadding
                y: area.topPadding
                width: area.width - area.leftPadding - area.rightPadding
                text: area.placeholderText
                font: area.font
                color: Ui.Palette.placeholder
                elide: Text.ElideRight
                visible: area.length === 0 && area.preeditText === ""
                Accessible.ignored: true
            }
        }
    }
}
