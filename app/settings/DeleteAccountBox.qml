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

    readonly property int way: model.deleteWay
    readonly property var providers: model.deleteProviders

    // The field of the way takes the focus when the way is known, and the code field once a code was sent.
    function focusWay() {
        if (way === SettingsModel.Password)
            password.forceActiveFocus(Qt.TabFocusReason)
        else if (way === SettingsModel.Code)
            code.forceActiveFocus(Qt.TabFocusReason)
    }
    onWayChanged: focusWay()
    readonly property bool codeSent: model.codeSent
    onCodeSentChanged: if (codeSent) code.forceActiveFocus(Qt.TabFocusReason)
    // Escape is the Cancel button's key while the focus is in the box.
    Keys.onEscapePressed: event => {
        if (box.model.cancelDeleteEnabled)
            box.model.cancelDelete()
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
            visible: box.way === SettingsModel.None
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
            visible: box.way === SettingsModel.Password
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
                enabled: !box.model.deleting
                value: box.model.deletePassword
                onEdited: text => box.model.deletePassword = text
                onAccepted: box.model.confirmDelete()
            }
            TextLink {
                Layout.alignment: Qt.AlignRight
                enabled: !box.model.deleting
                text: Ui.L.text("auth.forgot")
                onClicked: box.model.forgotPassword()
            }
        }

        // An e-mailed code.
        ColumnLayout {
            visible: box.way === SettingsModel.Code
            Layout.fillWidth: true
            Layout.topMargin: SettingsMetrics.deleteWayGap
            spacing: SettingsMetrics.deleteSpacing

            Ui.PlainLabel {
                Layout.fillWidth: true
                text: box.model.deleteCodeLabel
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
                    enabled: !box.model.deleting
                    inputMethodHints: Qt.ImhDigitsOnly
                    value: box.model.deleteCode
                    onEdited: text => box.model.deleteCode = text
                    onAccepted: box.model.confirmDelete()
                }
                Ui.VanButton {
                    kind: Ui.VanButton.Secondary
                    size: Ui.VanButton.Small
                    enabled: box.model.sendCodeEnabled
                    text: box.model.sendCodeLabel
                    onClicked: box.model.sendDeleteCode()
                }
            }
        }

        // The provider in the browser.
        ColumnLayout {
            visible: box.way === SettingsModel.Provider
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
                enabled: !box.model.deleting
                DangerButton {
                    visible: box.providers.indexOf("apple") >= 0
                    text: Ui.L.text("settings.delete.withApple")
                    onClicked: box.model.deleteWithProvider("apple")
                }
                DangerButton {
                    visible: box.providers.indexOf("google") >= 0
                    text: Ui.L.text("settings.delete.withGoogle")
                    onClicked: box.model.deleteWithProvider("google")
                }
            }
            Ui.PlainLabel {
                visible: box.model.waitingForBrowser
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
            visible: box.model.deleteError !== ""
            Layout.fillWidth: true
            Layout.topMargin: SettingsMetrics.deleteErrorGap
            text: box.model.deleteError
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
                visible: box.way === SettingsModel.Password || box.way === SettingsModel.Code
                filled: true
                enabled: box.model.canConfirmDelete
                text: Ui.L.text("settings.delete.confirm")
                onClicked: box.model.confirmDelete()
            }
            Ui.VanButton {
                kind: Ui.VanButton.Secondary
                size: Ui.VanButton.Small
                enabled: box.model.cancelDeleteEnabled
                text: Ui.L.text("common.cancel")
                onClicked: box.model.cancelDelete()
            }
        }
    }
}
