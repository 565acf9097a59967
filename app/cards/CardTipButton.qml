import QtQuick
import QtQuick.Controls
import Vantrop.Ui as Ui
import Vantrop.Cards

// A small text button of the cards, primary or secondary, with an optional icon before its label and a tool tip
// that shows also while the button is disabled. `usable` enables the button; the item stays enabled for its tip.
Item {
    id: root

    required property string text
    property string iconName: ""
    property string tip: ""
    property bool usable: true
    property int kind: Ui.VanButton.Secondary
    property string accessibleName: text
    readonly property alias button: button

    signal clicked()

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight

    Ui.VanButton {
        id: button
        anchors.fill: parent
        kind: root.kind
        size: Ui.VanButton.Small
        text: root.text
        enabled: root.usable
        Accessible.name: root.accessibleName
        Accessible.description: root.tip
        onClicked: root.clicked()

        // With an icon: the icon and the label side by side.
        contentItem: Row {
            spacing: CardMetrics.labelSpacing
            Ui.IconView {
                visible: root.iconName !== ""
                anchors.verticalCenter: parent.verticalCenter
                icon: root.iconName
                size: CardMetrics.buttonIcon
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

    HoverHandler {
        id: hover
    }

    ToolTip.visible: root.tip !== "" && hover.hovered
    ToolTip.delay: Ui.Metrics.tooltipDelay
    ToolTip.text: root.tip
}
