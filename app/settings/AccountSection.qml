import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Settings

// The account section: the signed-in address (or that no one is signed in) with the sign-in or sign-out button,
// and while signed in the delete row with the deletion box under it. Binds and forwards.
SettingsSection {
    id: section

    required property SettingsModel model

    header: Ui.L.text("settings.account")

    SettingsRow {
        title: section.model.signedIn ? section.model.email : Ui.L.text("account.loggedOut")
        Ui.VanButton {
            kind: Ui.VanButton.Secondary
            size: Ui.VanButton.Small
            enabled: !section.model.signingOut
            text: section.model.signingOut ? Ui.L.text("signout.syncing")
                                           : (section.model.signedIn ? Ui.L.text("account.logout")
                                                                     : Ui.L.text("account.login"))
            onClicked: section.model.accountAction()
        }
    }
    SettingsRow {
        visible: section.model.signedIn
        title: Ui.L.text("settings.delete.label")
        DangerButton {
            enabled: !section.model.deletion.deleteOpen
            text: Ui.L.text("settings.delete")
            onClicked: section.model.deletion.openDeleteBox()
        }
    }
    // Made only while it is open.
    Loader {
        width: parent ? parent.width : implicitWidth
        active: section.model.signedIn && section.model.deletion.deleteOpen
        visible: active
        sourceComponent: DeleteAccountBox {
            model: section.model // qmllint disable unqualified
        }
    }
}
