import QtQuick
import QtQuick.Controls
import Vantrop.Ui as Ui

// A small text button of the bubble's result row with a tool tip that shows also while the button is disabled (the
// tip then says why). `usable` enables the button; the item itself stays enabled so that its tip can show.
Item {
    id: root

    required property string text
    property string tip: ""
    property bool usable: true
    property int kind: Ui.VanButton.Secondary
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
        Accessible.description: root.tip
        onClicked: root.clicked()
    }

    HoverHandler {
        id: hover
    }

    ToolTip.visible: root.tip !== "" && hover.hovered
    ToolTip.delay: Ui.Metrics.tooltipDelay
    ToolTip.text: root.tip
}
