import QtQuick
import QtQuick.Controls
import Vantrop.Ui as Ui
import Vantrop.Bubble

// The paste and screenshot buttons above an input: each a small secondary button with its icon and label.
Row {
    id: root

    required property MainActions actions
    required property string pasteLabel
    required property string shotLabel
    // Localisation keys of the tooltips.
    required property string paste
    required property string shot
    property string pasteAria: ""
    property string shotAria: ""

    spacing: SidebarMetrics.sourceSpacing

    component SourceButton: Ui.VanButton {
        id: button
        required property string iconName
        property string tip: ""
        property string aria: ""
        kind: Ui.VanButton.Secondary
        size: Ui.VanButton.Small
        hoverEnabled: true
        Accessible.name: aria !== "" ? aria : text
        ToolTip.visible: hovered && tip !== ""
        ToolTip.delay: Ui.Metrics.tooltipDelay
        ToolTip.text: tip
        contentItem: Row {
            spacing: SidebarMetrics.sourceLabelSpacing
            Ui.IconView {
                anchors.verticalCenter: parent.verticalCenter
                icon: button.iconName
                size: SidebarMetrics.sourceIcon
                color: button.labelColor
            }
            Ui.PlainLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                font: button.font
                color: button.labelColor
            }
        }
    }

    SourceButton {
        iconName: "clipboard"
        text: root.pasteLabel
        tip: Ui.L.text(root.paste)
        aria: root.pasteAria
        onClicked: root.actions.paste()
    }
    SourceButton {
        visible: root.actions.screenshotAvailable
        iconName: "scanText"
        text: root.shotLabel
        tip: Ui.L.text(root.shot)
        aria: root.shotAria
        onClicked: root.actions.screenshot()
    }
}
