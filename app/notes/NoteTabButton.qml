import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Notes

// One tab of the notes header's pill: raised with a faint shadow while selected.
T.AbstractButton {
    id: tab

    property bool selected: false
    property string tip

    implicitWidth: Math.max(NotesMetrics.tabMinWidth, Math.ceil(implicitContentWidth) + 2 * NotesMetrics.tabPadding)
    implicitHeight: NotesMetrics.tabHeight
    hoverEnabled: true
    font.family: Ui.Theme.fontFamily
    font.pixelSize: NotesMetrics.tabText
    font.weight: Font.DemiBold

    Accessible.role: Accessible.PageTab
    Accessible.name: text
    Accessible.description: tip
    Accessible.selected: selected
    Accessible.onPressAction: tab.clicked()
    Keys.onReturnPressed: tab.clicked()
    Keys.onEnterPressed: tab.clicked()
    ToolTip.visible: hovered && tip.length > 0
    ToolTip.delay: Ui.Metrics.tooltipDelay
    ToolTip.text: tip

    contentItem: Ui.PlainLabel {
        text: tab.text
        font: tab.font
        color: tab.selected ? Ui.Palette.text : Ui.Palette.textSecondary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Item {
        // The shadow: one pixel down, softened by a second, fainter ring.
        Rectangle {
            visible: tab.selected
            x: 0
            y: 1
            width: parent.width
            height: parent.height
            radius: NotesMetrics.tabRadius
            color: Qt.rgba(0, 0, 0, Ui.Theme.dark ? NotesMetrics.tabShadowDark : NotesMetrics.tabShadowLight)
        }
        Rectangle {
            anchors.fill: parent
            radius: NotesMetrics.tabRadius
            color: tab.selected ? Ui.Palette.card : "transparent"
            border.width: tab.visualFocus ? Ui.Metrics.focusWidth : 0
            border.color: Ui.Palette.focusBorder
        }
    }
}
