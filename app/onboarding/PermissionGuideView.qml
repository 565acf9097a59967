import QtQuick
import QtQuick.Layouts
import Vantrop.Ui as Ui
import Vantrop.Onboarding

// Why screen capture is needed, the way to the desktop's settings and the relaunch, by stage. Binds and forwards.
FocusScope {
    id: root

    required property GuideModel model

    readonly property int stage: model.stage
    readonly property bool granted: stage === GuideModel.Granted

    // As wide as the buttons need when their texts are long.
    implicitWidth: Math.max(Ui.Metrics.guideWidth, buttons.implicitWidth + 2 * Ui.Metrics.guidePadding)
    implicitHeight: column.implicitHeight + 2 * Ui.Metrics.guidePadding

    Rectangle {
        anchors.fill: parent
        color: Ui.Palette.window
    }

    // Return presses the stage's default button (none while waiting).
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: root.stage !== GuideModel.Waiting
        onActivated: root.granted ? root.model.relaunch() : root.model.openSettings()
    }

    ColumnLayout {
        id: column
        x: Ui.Metrics.guidePadding
        y: Ui.Metrics.guidePadding
        width: root.width - 2 * Ui.Metrics.guidePadding
        spacing: Ui.Metrics.guideSpacing

        Ui.IconView {
            icon: "shieldCheck"
            size: Ui.Metrics.guideIconSize
            color: Ui.Palette.accent
        }
        Ui.PlainLabel {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: root.granted ? Ui.L.text("settings.permission.granted") : Ui.L.text("permission.screen.title")
            color: Ui.Palette.text
            font.pixelSize: Ui.Metrics.guideTitle
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Ui.PlainLabel {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: root.granted ? Ui.L.text("permission.screen.relaunch")
                : root.stage === GuideModel.Waiting ? Ui.L.text("permission.screen.steps")
                : Ui.L.text("permission.screen.why")
            color: Ui.Palette.textSecondary
            font.pixelSize: Ui.Metrics.textControl
        }
        RowLayout {
            id: buttons
            Layout.fillWidth: true
            spacing: Ui.Metrics.spacingSmall
            Item { Layout.fillWidth: true }
            Ui.VanButton {
                visible: !root.granted
                kind: Ui.VanButton.Secondary
                text: Ui.L.text("permission.later")
                onClicked: root.model.later()
            }
            Ui.VanButton {
                visible: root.stage !== GuideModel.Needed
                kind: root.granted ? Ui.VanButton.Primary : Ui.VanButton.Secondary
                text: Ui.L.text("action.relaunch")
                focus: root.granted
                onClicked: root.model.relaunch()
            }
            Ui.VanButton {
                visible: !root.granted
                text: Ui.L.text("action.openSystemSettings")
                focus: !root.granted
                onClicked: root.model.openSettings()
            }
        }
    }
}
