import QtQuick
import QtQuick.Layouts
import Vantrop.Ui as Ui
import Vantrop.Settings

// The deletion box under the delete row: the warning, then the way the account confirms (loading, its password, an
// e-mailed code or its provider in the browser), the error, and Confirm with Cancel (Return confirms in a field,
// Escape cancels). Binds and forwards; the keyboard focus follows the way.
Item {
    id: box

    required property SettingsModel model
    readonly property DeleteAccountModel deletion: model.deletion

    readonly property int way: deletion.deleteWay
    readonly property var providers: deletion.deleteProviders

    // The field of the way takes the focus when the way is known, and the code field once a code was sent.
    function focusWay() {
        if (way === DeleteAccountModel.Password)
            password.forceActiveFocus(Qt.TabFocusReason)
        else if (way === DeleteAccountModel.Code)
            code.forceActiveFocus(Qt.TabFocusReason)
    }
    onWayChanged: focusWay()
    readonly property bool codeSent: deletion.codeSent
    onCodeSentChanged: if (codeSent) code.forceActiveFocus(Qt.TabFocusReason)
    // Escape is the Cancel button's key while the focus is in the box.
    Keys.onEscapePressed: event => {
        if (box.deletion.cancelDeleteEnabled)
            box.deletion.cancelDelete()
        else
            event.accepted = false
    }

    width: parent ? parent.width : implicitWidth
    implicitHeight: column.implicitHeight + 2 * SettingsMetrics.rowPaddingV

    ColumnLayout {
        id: column
        x: SettingsMetrics.rowPaddingH
        y: SettingsMetrics.rowPaddingV
        width: box.width - 2 * SettingsMetrics.rowPaddingH
        spacing: 0

        Ui.PlainLabel {
            Layout.fillWidth: true
            text: Ui.L.text("settings.delete.warning")
            wrapMode: Text.Wrap
            color: Ui.Palette.danger
            font.family: Ui.Theme.fontFamily
            font.pixelSize: SettingsMetrics.deleteTitle
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Ui.PlainLabel {
            Layout.fillWidth: true
            Layout.topMargin: SettingsMetrics.deleteBodyGap
            text: Ui.L.text("settings.delete.body")
            wrapMode: Text.Wrap
            color: Ui.Palette.textSecondary
            font.family: Ui.Theme.fontFamily
            font.pixelSize: SettingsMetrics.smallText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        // No way yet: the account is being read.
        Ui.PlainLabel {
            visible: box.way === DeleteAccountModel.None
            Layout.fillWidth: true
            Layout.topMargin: SettingsMetrics.deleteWayGap
            text: Ui.L.text("common.loading")
            color: Ui.Palette.textMuted
            font.family: Ui.Theme.fontFamily
            font.pixelSize: SettingsMetrics.smallText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        // The password.
        ColumnLayout {
            visible: box.way === DeleteAccountModel.Password
            Layout.fillWidth: true
            Layout.topMargin: SettingsMetrics.deleteWayGap
            spacing: SettingsMetrics.deleteSpacing

            Ui.PlainLabel {
                Layout.fillWidth: true
                text: Ui.L.text("settings.delete.confirmLabel")
                wrapMode: Text.Wrap
                color: Ui.Palette.textMuted
                font.family: Ui.Theme.fontFamily
                font.pixelSize: SettingsMetrics.smallText
                Accessible.ignored: true
            }
            BoxField {
                id: password
                Layout.fillWidth: true
                label: Ui.L.text("settings.delete.confirmLabel")
                placeholderText: Ui.L.text("settings.delete.passwordPlaceholder")
                secure: true
                enabled: !box.deletion.deleting
                value: box.deletion.deletePassword
                onEdited: text => box.deletion.deletePassword = text
                onAccepted: box.deletion.confirmDelete()
            }
            TextLink {
                Layout.alignment: Qt.AlignRight
                enabled: !box.deletion.deleting
                text: Ui.L.text("auth.forgot")
                onClicked: box.deletion.forgotPassword()
            }
        }

        // An e-mailed code.
        ColumnLayout {
            visible: box.way === DeleteAccountModel.Code
            Layout.fillWidth: true
            Layout.topMargin: SettingsMetrics.deleteWayGap
            spacing: SettingsMetrics.deleteSpacing

            Ui.PlainLabel {
                Layout.fillWidth: true
                text: box.deletion.deleteCodeLabel
                wrapMode: Text.Wrap
                color: Ui.Palette.textSecondary
                font.family: Ui.Theme.fontFamily
                font.pixelSize: SettingsMetrics.smallText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            RowLayout {
                spacing: SettingsMetrics.deleteButtonSpacing
                BoxField {
                    id: code
                    label: Ui.L.text("auth.code")
                    placeholderText: Ui.L.text("auth.code.placeholder")
                    enabled: !box.deletion.deleting
                    inputMethodHints: Qt.ImhDigitsOnly
                    value: box.deletion.deleteCode
                    onEdited: text => box.deletion.deleteCode = text
                    onAccepted: box.deletion.confirmDelete()
                }
                Ui.VanButton {
                    kind: Ui.VanButton.Secondary
                    size: Ui.VanButton.Small
                    enabled: box.deletion.sendCodeEnabled
                    text: box.deletion.sendCodeLabel
                    onClicked: box.deletion.sendDeleteCode()
                }
            }
        }

        // The provider in the browser.
        ColumnLayout {
            visible: box.way === DeleteAccountModel.Provider
            Layout.fillWidth: true
            Layout.topMargin: SettingsMetrics.deleteWayGap
            spacing: SettingsMetrics.deleteProviderSpacing

            Ui.PlainLabel {
                Layout.fillWidth: true
                text: Ui.L.text("settings.delete.providerLabel")
                wrapMode: Text.Wrap
                color: Ui.Palette.textSecondary
                font.family: Ui.Theme.fontFamily
                font.pixelSize: SettingsMetrics.smallText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            RowLayout {
                spacing: SettingsMetrics.deleteButtonSpacing
                enabled: !box.deletion.deleting
                DangerButton {
                    visible: box.providers.indexOf("apple") >= 0
                    text: Ui.L.text("settings.delete.withApple")
                    onClicked: box.deletion.deleteWithProvider("apple")
                }
                DangerButton {
                    visible: box.providers.indexOf("google") >= 0
                    text: Ui.L.text("settings.delete.withGoogle")
                    onClicked: box.deletion.deleteWithProvider("google")
                }
            }
            Ui.PlainLabel {
                visible: box.deletion.waitingForBrowser
                Layout.fillWidth: true
                text: Ui.L.text("auth.browser.waiting")
                wrapMode: Text.Wrap
                color: Ui.Palette.textSecondary
                font.family: Ui.Theme.fontFamily
                font.pixelSize: SettingsMetrics.smallText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Ui.PlainLabel {
            visible: box.deletion.deleteError !== ""
            Layout.fillWidth: true
            Layout.topMargin: SettingsMetrics.deleteErrorGap
            text: box.deletion.deleteError
            wrapMode: Text.Wrap
            color: Ui.Palette.danger
            font.family: Ui.Theme.fontFamily
            font.pixelSize: SettingsMetrics.smallText
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }

        RowLayout {
            Layout.topMargin: SettingsMetrics.deleteButtonsGap
            spacing: SettingsMetrics.deleteButtonSpacing
            DangerButton {
                visible: box.way === DeleteAccountModel.Password || box.way === DeleteAccountModel.Code
                filled: true
                enabled: box.deletion.canConfirmDelete
                text: Ui.L.text("settings.delete.confirm")
                onClicked: box.deletion.confirmDelete()
            }
            Ui.VanButton {
                kind: Ui.VanButton.Secondary
                size: Ui.VanButton.Small
                enabled: box.deletion.cancelDeleteEnabled
                text: Ui.L.text("common.cancel")
                onClicked: box.deletion.cancelDelete()
            }
        }
    }
}
