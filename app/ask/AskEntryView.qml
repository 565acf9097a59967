import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Ask

// One entry of the feed: the origin row (where the question came from; a click shows the whole question) over the
// entry's card. A compact entry (the quick-translate bubble) has no origin row and its card is not inline.
Column {
    id: root

    required property AskEntry entry
    required property AskCardActionsObject actions
    property bool liveInput: true
    property bool compact: false
    // The identity the feed scrolls to. (The entry may be released a moment before its row goes.)
    readonly property string scrollAnchor: entry ? entry.id : ""

    spacing: AskTabMetrics.entrySpacing

    AskOriginRow {
        id: origin
        entry: root.entry
    }

    T.AbstractButton {
        id: originButton
        visible: !root.compact
        width: root.width
        implicitHeight: originLine.implicitHeight
        hoverEnabled: true
        Accessible.role: Accessible.Button
        Accessible.name: origin.accessibleName
        Accessible.description: origin.tip
        Accessible.onPressAction: originButton.clicked()
        Keys.onReturnPressed: originButton.clicked()
        Keys.onEnterPressed: originButton.clicked()
        onClicked: root.entry.open.sourceOpen = !root.entry.open.sourceOpen
        Ui.PlainToolTip {
            visible: originButton.hovered
            text: origin.tip
        }
        background: Rectangle {
            radius: Ui.Metrics.radiusSmall
            color: "transparent"
            border.width: originButton.visualFocus ? Ui.Metrics.focusWidth : 0
            border.color: Ui.Palette.focusBorder
        }
        contentItem: Item {}
        Ui.IconView {
            id: originIcon
            x: 0
            // Its bottom edge two points below the text's first baseline.
            y: originLine.y + metrics.ascent + AskTabMetrics.originIconLift - height
            icon: origin.icon
            size: AskTabMetrics.originIcon
            color: Ui.Palette.textMuted
        }
        Ui.PlainLabel {
            id: originLine
            x: originIcon.width + AskTabMetrics.originSpacing
            width: originButton.width - x
            text: origin.line
            textFormat: Text.PlainText
            wrapMode: origin.wraps ? Text.Wrap : Text.NoWrap
            elide: origin.wraps ? Text.ElideNone : Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            color: Ui.Palette.textMuted
            font.family: Ui.Theme.fontFamily
            font.pixelSize: AskTabMetrics.originText
        }
        FontMetrics {
            id: metrics
            font: originLine.font
        }
    }

    AskCardView {
        width: root.width
        entry: root.entry
        actions: root.actions
        liveInput: root.liveInput
        inline: !root.compact
    }
}
