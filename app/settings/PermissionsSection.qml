import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Settings

// The permission section: screen capture (granted wherever X11 can capture) and notifications (granted while a
// notification server answers). Binds and forwards.
SettingsSection {
    id: section

    required property SettingsModel model

    header: Ui.L.text("settings.permissions")

    SettingsRow {
        title: Ui.L.text("settings.permission.screen")
        description: Ui.L.text("settings.permission.screen.note")
        PermissionStatus {
            granted: section.model.screenRecording
            title: Ui.L.text("settings.permission.screen")
            onAct: section.model.showPermissionGuide()
        }
    }
    SettingsRow {
        title: Ui.L.text("settings.permission.notifications")
        description: Ui.L.text("settings.permission.notifications.note")
        PermissionStatus {
            granted: section.model.notifications
            title: Ui.L.text("settings.permission.notifications")
            // The desktop's notification settings have no common place to open.
            actionText: ""
        }
    }
}
