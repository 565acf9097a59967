import QtQuick
import QtQuick.Layouts
import Vantrop.Ui as Ui
import Vantrop.Signin

// Every page of the sign-in flow over one LoginModel: binds and forwards. The title of a page is shown by the host.
FocusScope {
    id: root

    required property LoginModel model
    // Escape finishes the pages (the sign-in window closes); off where the pages are embedded.
    property bool closeOnEscape: true

    readonly property int page: model.page
    readonly property bool onLogin: page === LoginModel.Login
    readonly property bool onRegister: page === LoginModel.Register
    readonly property bool onReset: page === LoginModel.Reset
    readonly property bool onCodePage: page === LoginModel.RegisterCode || page === LoginModel.ResetCode
    readonly property bool browserOffered: model.offersApple || model.offersGoogle
    // A request other than a browser sign-in is running: nothing can be used.
    readonly property bool locked: model.status.busy && !model.status.waitingForBrowser

    // Focuses the page's first empty field (its last field when none is empty).
    function focusFirstEmpty() {
        const fields = {}
        fields[LoginModel.Name] = nameField
        fields[LoginModel.Email] = emailField
        fields[LoginModel.Password] = passwordField
        fields[LoginModel.Code] = codeField
        fields[LoginModel.NewPassword] = newPasswordField
        fields[model.firstEmptyField()].takeFocus()
    }

    implicitWidth: Ui.Metrics.loginWidth
    implicitHeight: form.implicitHeight + 2 * Ui.Metrics.loginPadding

    Component.onCompleted: focusFirstEmpty()

    Connections {
        target: root.model
        function onPageChanged() { pageFocus.restart() }
    }

    // The first empty field of a new page takes the focus once the page is laid out.
    Timer {
        id: pageFocus
        interval: 0
        onTriggered: root.focusFirstEmpty()
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: !root.model.status.busy
        onActivated: root.model.submit()
    }

    Shortcut {
        sequence: "Escape"
        enabled: root.closeOnEscape && !root.locked
        onActivated: root.model.dismiss()
    }

    Rectangle {
        anchors.fill: parent
        color: Ui.Palette.window
    }

    component Note: Ui.PlainLabel {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        color: Ui.Palette.textMuted
        font.pixelSize: Ui.Metrics.textSmall
    }

    component Separator: Rectangle {
        Layout.fillWidth: true
        implicitHeight: Ui.Metrics.borderWidth
        color: Ui.Palette.border
    }

    component AgreementLine: Column {
        id: agreement
        required property string lead
        signal termsClicked
        signal privacyClicked
        Layout.fillWidth: true
        Layout.topMargin: Ui.Metrics.loginAgreementGap
        Ui.PlainLabel {
            width: agreement.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: agreement.lead
            color: Ui.Palette.textMuted
            font.pixelSize: Ui.Metrics.textSmall
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            LinkButton {
                text: Ui.L.text("auth.register.terms")
                onClicked: agreement.termsClicked()
            }
            Ui.PlainLabel {
                text: Ui.L.text("auth.register.and")
                color: Ui.Palette.textMuted
                font.pixelSize: Ui.Metrics.textSmall
            }
            LinkButton {
                text: Ui.L.text("auth.register.privacy")
                onClicked: agreement.privacyClicked()
            }
        }
    }

    ColumnLayout {
        id: form
        x: Ui.Metrics.loginPadding
        y: Ui.Metrics.loginPadding
        width: root.width - 2 * Ui.Metrics.loginPadding
        spacing: 0
        enabled: !root.locked

        // 1. Back.
        Ui.VanButton {
            id: backButton
            visible: !root.onLogin
            enabled: !root.model.status.busy
            kind: Ui.VanButton.Secondary
            size: Ui.VanButton.Small
            text: Ui.L.text("auth.back")
            Layout.bottomMargin: Ui.Metrics.loginSectionGap
            contentItem: Row {
                spacing: Ui.Metrics.loginBackSpacing
                Ui.IconView {
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "chevronLeft"
                    size: Ui.Metrics.iconSmall
                    color: backButton.labelColor
                }
                Ui.PlainLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    text: backButton.text
                    font: backButton.font
                    color: backButton.labelColor
                }
            }
            onClicked: root.model.back()
        }

        // 2. Subtitle.
        Note {
            visible: !root.onRegister
            Layout.bottomMargin: Ui.Metrics.loginSectionGap
            text: root.onLogin ? Ui.L.text("login.hint")
                               : root.onReset ? Ui.L.text("auth.forgot.subtitle") : root.model.codeStepText
        }

        // 3. Name.
        LabelledField {
            id: nameField
            visible: root.onRegister
            Layout.fillWidth: true
            Layout.bottomMargin: Ui.Metrics.loginFieldGap
            label: Ui.L.text("auth.register.name")
            placeholder: Ui.L.text("auth.register.namePlaceholder")
            value: root.model.fields.displayName
            onEdited: text => root.model.fields.displayName = text
            onSubmitted: if (!root.model.status.busy) root.model.submit()
        }

        // 4. E-mail.
        LabelledField {
            id: emailField
            visible: root.onLogin || root.onRegister || root.onReset
            Layout.fillWidth: true
            label: Ui.L.text("login.email")
            value: root.model.fields.email
            input.inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            onEdited: text => root.model.fields.email = text
            onSubmitted: if (!root.model.status.busy) root.model.submit()
        }

        // 5. Password, with the forgot link at the right.
        LabelledField {
            id: passwordField
            visible: root.onLogin
            Layout.fillWidth: true
            Layout.topMargin: Ui.Metrics.loginFieldGap
            label: Ui.L.text("login.password")
            secure: true
            value: root.model.fields.password
            onEdited: text => root.model.fields.password = text
            onSubmitted: if (!root.model.status.busy) root.model.submit()
        }
        LinkButton {
            visible: root.onLogin
            Layout.alignment: Qt.AlignRight
            Layout.topMargin: Ui.Metrics.loginNoteGap
            text: Ui.L.text("auth.forgot")
            onClicked: root.model.showReset()
        }

        // 6. Code and new password.
        LabelledField {
            id: codeField
            visible: root.onCodePage
            Layout.fillWidth: true
            label: Ui.L.text("auth.code")
            placeholder: Ui.L.text("auth.code.placeholder")
            value: root.model.fields.code
            input.inputMethodHints: Qt.ImhDigitsOnly
            onEdited: text => root.model.fields.code = text
            onSubmitted: if (!root.model.status.busy) root.model.submit()
        }
        LabelledField {
            id: newPasswordField
            visible: root.onCodePage
            Layout.fillWidth: true
            Layout.topMargin: Ui.Metrics.loginFieldGap
            label: root.page === LoginModel.RegisterCode ? Ui.L.text("login.password")
                                                         : Ui.L.text("auth.forgot.newPassword")
            secure: true
            value: root.model.fields.newPassword
            onEdited: text => root.model.fields.newPassword = text
            onSubmitted: if (!root.model.status.busy) root.model.submit()
        }
        Note {
            visible: root.onCodePage
            Layout.topMargin: Ui.Metrics.loginNoteGap
            text: Ui.L.text("password.rule")
        }

        // 7. Error, and the offer to set a password.
        Ui.PlainLabel {
            visible: root.model.status.hasError
            Layout.fillWidth: true
            Layout.topMargin: Ui.Metrics.loginFieldGap
            wrapMode: Text.Wrap
            text: root.model.status.error
            color: Ui.Palette.danger
            font.pixelSize: Ui.Metrics.textSmall
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        LinkButton {
            visible: root.model.status.hasError && root.model.status.offerSetPassword
            Layout.topMargin: Ui.Metrics.loginNoteGap
            text: Ui.L.text("auth.setPassword")
            onClicked: root.model.showReset()
        }

        // 8. Primary.
        Ui.VanButton {
            Layout.fillWidth: true
            Layout.topMargin: Ui.Metrics.loginPrimaryGap
            enabled: !root.model.status.busy
            text: root.model.primaryTitle
            onClicked: root.model.submit()
        }

        // 9. Browser sign-in.
        ColumnLayout {
            visible: (root.onLogin || root.onRegister) && root.browserOffered
            Layout.fillWidth: true
            Layout.topMargin: Ui.Metrics.loginBrowserGap
            spacing: Ui.Metrics.loginBrowserGap

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: Ui.Metrics.loginBrowserGap
                Layout.bottomMargin: Ui.Metrics.loginBrowserGap
                spacing: Ui.Metrics.loginSeparatorSpacing
                Separator {}
                Ui.PlainLabel {
                    text: Ui.L.text("auth.or")
                    color: Ui.Palette.textMuted
                    font.pixelSize: Ui.Metrics.textSmall
                }
                Separator {}
            }

            Note {
                visible: root.model.status.waitingForBrowser
                horizontalAlignment: Text.AlignHCenter
                text: Ui.L.text("auth.browser.waiting")
            }
            Ui.VanButton {
                visible: root.model.status.waitingForBrowser
                Layout.fillWidth: true
                Layout.topMargin: Ui.Metrics.loginCancelGap
                kind: Ui.VanButton.Secondary
                text: Ui.L.text("common.cancel")
                onClicked: root.model.cancelBrowser()
            }

            Ui.BrandSignInButton {
                visible: !root.model.status.waitingForBrowser && root.model.offersApple
                Layout.fillWidth: true
                enabled: !root.model.status.busy
                brand: Ui.BrandSignInButton.Apple
                title: Ui.L.text("auth.apple")
                onClicked: root.model.signInWithApple()
            }
            Ui.BrandSignInButton {
                visible: !root.model.status.waitingForBrowser && root.model.offersGoogle
                Layout.fillWidth: true
                enabled: !root.model.status.busy
                brand: Ui.BrandSignInButton.Google
                title: Ui.L.text("auth.google")
                onClicked: root.model.signInWithGoogle()
            }
            AgreementLine {
                visible: !root.model.status.waitingForBrowser && root.onLogin
                lead: Ui.L.text("auth.login.agree")
                onTermsClicked: root.model.openTerms()
                onPrivacyClicked: root.model.openPrivacy()
            }
        }

        // 10. New account.
        ColumnLayout {
            visible: root.onLogin
            Layout.fillWidth: true
            Layout.topMargin: Ui.Metrics.loginSectionGap
            spacing: Ui.Metrics.spacingSmall
            Note {
                horizontalAlignment: Text.AlignHCenter
                text: Ui.L.text("auth.login.new")
            }
            Ui.VanButton {
                Layout.fillWidth: true
                enabled: !root.model.status.busy
                kind: Ui.VanButton.Secondary
                text: Ui.L.text("auth.login.register")
                onClicked: root.model.createAccount()
            }
        }

        // 11. Code footer: resend countdown or link, change e-mail, the spam note.
        ColumnLayout {
            visible: root.onCodePage
            Layout.fillWidth: true
            Layout.topMargin: Ui.Metrics.loginFieldGap
            spacing: Ui.Metrics.spacingSmall
            RowLayout {
                Layout.fillWidth: true
                LinkButton {
                    visible: root.model.countdown.resendSeconds < 1
                    enabled: !root.model.status.busy
                    text: Ui.L.text("auth.code.resend")
                    onClicked: root.model.resendCode()
                }
                Ui.PlainLabel {
                    visible: root.model.countdown.resendSeconds >= 1
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: Ui.L.text("auth.code.resendIn", {seconds: root.model.countdown.resendSeconds})
                    color: Ui.Palette.textMuted
                    font.pixelSize: Ui.Metrics.textSmall
                }
                Item {
                    visible: root.model.countdown.resendSeconds < 1
                    Layout.fillWidth: true
                }
                LinkButton {
                    enabled: !root.model.status.busy
                    text: Ui.L.text("auth.code.changeEmail")
                    onClicked: root.model.changeEmail()
                }
            }
            Note {
                text: Ui.L.text("auth.code.spam")
            }
        }

        // 12. Have an account.
        Row {
            visible: root.onRegister || root.page === LoginModel.RegisterCode
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Ui.Metrics.loginSectionGap
            spacing: Ui.Metrics.loginLinkSpacing
            Ui.PlainLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: Ui.L.text("auth.register.haveAccount")
                color: Ui.Palette.textMuted
                font.pixelSize: Ui.Metrics.textSmall
            }
            LinkButton {
                anchors.verticalCenter: parent.verticalCenter
                text: Ui.L.text("auth.register.signIn")
                onClicked: root.model.showLogin()
            }
        }

        // 13. Registration agreement.
        AgreementLine {
            visible: root.onRegister
            lead: Ui.L.text("auth.register.agree")
            onTermsClicked: root.model.openTerms()
            onPrivacyClicked: root.model.openPrivacy()
        }
    }
}
