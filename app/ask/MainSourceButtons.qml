import QtQuick
import QtQuick.Controls
import Vantrop.Ui as Ui
import Vantrop.Ask

// The paste and screenshot buttons of an input bar or the explanation tab: small secondary buttons with an icon and
// a label, calling `actions.paste()` and `actions.screenshot()`; the screenshot button only where
// `actions.screenshotAvailable`. `paste` and `shot` are the keys of their tool tips; the accessible names are the
// labels unless `pasteAria` or `shotAria` name others.
Row {
    id: root

    // The window's main actions (paste, screenshot).
    required property var actions
    required property string pasteLabel
    required property string shotLabel
    required property string paste
    required property string shot
    property string pasteAria: ""
    property string shotAria: ""
    // The gap between a button's icon and its label.
    property int iconGap: AskTabMetrics.sourceButtonIconGap

    spacing: AskTabMetrics.sourceButtonSpacing

    component SourceButton: Ui.VanButton {
        id: button
        required property string iconName
        required property string tip
        property string aria: ""
        property int iconGap: 0
        kind: Ui.VanButton.Secondary
        size: Ui.VanButton.Small
        hoverEnabled: true
        implicitWidth: Math.ceil(content.implicitWidth) + leftPadding + rightPadding
        // The icon and the label, centred; the button's own label item stays empty.
        Accessible.name: aria !== "" ? aria : text
        Accessible.description: tip
        ToolTip.visible: hovered
        ToolTip.delay: Ui.Metrics.tooltipDelay
        ToolTip.text: tip
        contentItem: Item {}
        Row {
            id: content
            anchors.centerIn: parent
            spacing: button.iconGap
            Ui.IconView {
                anchors.verticalCenter: parent.verticalCenter
                icon: button.iconName
                size: AskTabMetrics.sourceButtonIcon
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
        text: root.pasteLabel
        iconName: "clipboard"
        tip: Ui.L.text(root.paste)
        aria: root.pasteAria
        iconGap: root.iconGap
        onClicked: root.actions.paste()
    }
    SourceButton {
        text: root.shotLabel
        iconName: "scanText"
        tip: Ui.L.text(root.shot)
        aria: root.shotAria
        iconGap: root.iconGap
        visible: root.actions !== null && root.actions.screenshotAvailable === true
        onClicked: root.actions.screenshot()
    }
}
