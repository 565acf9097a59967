import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Write

// The star that saves one sentence group: a spinner while it is being saved; filled and disabled once saved;
// dimmed and disabled when the sentence is too long to save. `state` is a sentence star state
// ({group, saved, saving, tooLong}); a press reports the group's number through `save`.
Item {
    id: root

    required property var state
    signal save(int group)

    implicitWidth: WriteMetrics.starFrame
    implicitHeight: WriteMetrics.starFrame

    Ui.Spinner {
        anchors.centerIn: parent
        visible: root.state.saving
    }

    T.AbstractButton {
        id: button
        anchors.fill: parent
        visible: !root.state.saving
        enabled: !root.state.saved && !root.state.tooLong
        hoverEnabled: true
        // A disabled star still shows why in its tip, so it keeps the pointer.
        opacity: root.state.tooLong && !root.state.saved ? Ui.Metrics.disabledOpacity : 1
        activeFocusOnTab: true
        padding: 0

        readonly property string tip: root.state.saved ? Ui.L.text("ask.saved")
                                                       : (root.state.tooLong ? Ui.L.text("grammar.sentence.tooLong")
                                                                             : Ui.L.text("grammar.sentence.save.tip"))

        Accessible.role: Accessible.Button
        Accessible.name: Ui.L.text("grammar.sentence.save.tip")
        Accessible.description: tip
        Accessible.onPressAction: if (button.enabled) root.save(root.state.group)
        Keys.onReturnPressed: if (button.enabled) root.save(root.state.group)
        Keys.onEnterPressed: if (button.enabled) root.save(root.state.group)
        onClicked: root.save(root.state.group)

        background: Rectangle {
            radius: Ui.Metrics.radiusSmall
            color: "transparent"
            border.width: button.visualFocus ? Ui.Metrics.focusWidth : 0
            border.color: Ui.Palette.focusBorder
        }
        contentItem: Item {
            Ui.IconView {
                anchors.centerIn: parent
                icon: "star"
                size: WriteMetrics.starIcon
                filled: root.state.saved
                color: root.state.saved ? Ui.Palette.star : Ui.Palette.textMuted
            }
        }

        ToolTip.visible: hovered
        ToolTip.delay: Ui.Metrics.tooltipDelay
        ToolTip.text: tip
    }
}
