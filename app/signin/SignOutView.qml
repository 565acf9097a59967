import QtQuick
import QtQuick.Layouts
import Vantrop.Ui as Ui
import Vantrop.Signin

// The sign-out box while saves still wait: how many, why, and the three ways on. Binds and forwards.
FocusScope {
    id: root

    required property SignOutModel model

    readonly property bool syncFirstDefault: model.primary === SignOutModel.SyncFirst

    // The box's width, wider only when its buttons need more in a language with long labels.
    implicitWidth: Math.max(Ui.Metrics.signOutWidth, buttons.implicitWidth + 2 * Ui.Metrics.signOutPaddingH)
    implicitHeight: column.implicitHeight + 2 * Ui.Metrics.signOutPaddingV

    // Return takes the default button; Escape always stays signed in.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: !root.model.syncing
        onActivated: root.syncFirstDefault ? root.model.syncFirst() : root.model.stay()
    }
    Shortcut {
        sequence: "Escape"
        enabled: !root.model.syncing
        onActivated: root.model.stay()
    }

    Rectangle {
        anchors.fill: parent
        color: Ui.Palette.window
    }

    ColumnLayout {
        id: column
        x: Ui.Metrics.signOutPaddingH
        y: Ui.Metrics.signOutPaddingV
        width: root.width - 2 * Ui.Metrics.signOutPaddingH
        spacing: 0

        Ui.PlainLabel {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: root.model.titleText
            color: Ui.Palette.text
            font.pixelSize: Ui.Metrics.signOutTitle
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Ui.PlainLabel {
            Layout.fillWidth: true
            Layout.topMargin: Ui.Metrics.signOutTextGap
            wrapMode: Text.Wrap
            text: root.model.keepText
            color: Ui.Palette.textSecondary
            font.pixelSize: Ui.Metrics.textControl
        }
        Ui.PlainLabel {
            visible: root.model.note !== SignOutModel.None
            Layout.fillWidth: true
            Layout.topMargin: Ui.Metrics.signOutTextGap
            wrapMode: Text.Wrap
            text: root.model.noteText
            color: root.model.note === SignOutModel.Failed ? Ui.Palette.danger : Ui.Palette.textSecondary
            font.pixelSize: Ui.Metrics.textControl
        }

        RowLayout {
            id: buttons
            Layout.fillWidth: true
            Layout.topMargin: Ui.Metrics.signOutButtonsGap
            spacing: Ui.Metrics.signOutButtonSpacing
            enabled: !root.model.syncing

            Ui.VanButton {
                id: anyway
                kind: Ui.VanButton.Secondary
                size: Ui.VanButton.Small
                text: Ui.L.text("signout.anyway")
                contentItem: Ui.PlainLabel {
                    text: anyway.text
                    font: anyway.font
                    color: Ui.Palette.danger
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: root.model.signOutAnyway()
            }
            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: Ui.Metrics.signOutMinSpace
            }
            Ui.VanButton {
                visible: root.syncFirstDefault
                kind: Ui.VanButton.Secondary
                size: Ui.VanButton.Small
                text: Ui.L.text("common.cancel")
                onClicked: root.model.stay()
            }
            Ui.VanButton {
                id: syncButton
                visible: root.syncFirstDefault
                size: Ui.VanButton.Small
                text: root.model.syncing ? Ui.L.text("signout.syncing") : Ui.L.text("signout.syncFirst")
                contentItem: Row {
                    spacing: Ui.Metrics.signOutSpinnerSpacing
                    Ui.Spinner {
                        visible: root.model.syncing
                        anchors.verticalCenter: parent.verticalCenter
                        color: syncButton.labelColor
                    }
                    Ui.PlainLabel {
                        anchors.verticalCenter: parent.verticalCenter
                        text: syncButton.text
                        font: syncButton.font
                        color: syncButton.labelColor
                    }
                }
                onClicked: root.model.syncFirst()
            }
            Ui.VanButton {
                visible: !root.syncFirstDefault
                size: Ui.VanButton.Small
                text: Ui.L.text("signout.stay")
                onClicked: root.model.stay()
            }
        }
    }
}
