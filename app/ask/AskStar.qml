import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Ask

// The star that saves one item: outlined and muted until saved, then filled in the star colour and no longer
// pressable; faded and not pressable while its save is in flight. Its tip says which; its accessible name is always
// the star's own. A press reports `activated`.
Item {
    id: root

    required property bool saved
    property bool busy: false

    signal activated()

    implicitWidth: AskCardMetrics.smallButton
    implicitHeight: AskCardMetrics.smallButton

    T.AbstractButton {
        id: button
        anchors.fill: parent
        enabled: !root.saved && !root.busy
        hoverEnabled: true
        activeFocusOnTab: true
        padding: 0

        Accessible.role: Accessible.Button
        Accessible.name: Ui.L.text("ask.star.tip")
        Accessible.description: root.saved ? Ui.L.text("ask.saved") : Ui.L.text("ask.star.tip")
        Accessible.onPressAction: if (button.enabled) root.activated()
        Keys.onReturnPressed: if (button.enabled) root.activated()
        Keys.onEnterPressed: if (button.enabled) root.activated()
        onClicked: root.activated()

        background: Rectangle {
            radius: Ui.Metrics.radiusSmall
            color: button.down ? Ui.Palette.subtleActive : (button.hovered ? Ui.Palette.subtle : "transparent")
            border.width: button.visualFocus ? Ui.Metrics.focusWidth : 0
            border.color: Ui.Palette.focusBorder
        }
        contentItem: Item {
            Ui.IconView {
                anchors.centerIn: parent
                opacity: root.busy ? 0.4 : 1
                icon: "star"
                size: AskCardMetrics.smallIcon
                filled: root.saved
                color: root.saved ? Ui.Palette.star : Ui.Palette.textMuted
            }
        }
    }

    // The tip shows also on a saved (disabled) star.
    HoverHandler {
        id: hover
    }
    ToolTip.visible: hover.hovered
    ToolTip.delay: Ui.Metrics.tooltipDelay
    ToolTip.text: root.saved ? Ui.L.text("ask.saved") : Ui.L.text("ask.star.tip")
}
