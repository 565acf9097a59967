import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Settings

// The permission section: screen capture (granted wherever X11 can capture) and notifications (granted while a
// notification server answers; its settings open where a known settings program is installed). Binds and forwards.
SettingsSection {
    id: section

    required property SettingsModel model

    header: Ui.L.text("settings.permissions")

    SettingsRow {
        title: Ui.L.text("settings.permission.screen")
        description: Ui.L.text("settings.permission.screen.note")
        PermissionStatus {
            granted: section.model.permissions.screenRecording
            title: Ui.L.text("settings.permission.screen")
            onAct: section.model.permissions.showPermissionGuide()
        }
    }
    SettingsRow {
        title: Ui.L.text("settings.permission.notifications")
        description: Ui.L.text("settings.permission.notifications.note")
        PermissionStatus {
            granted: section.model.permissions.notifications
            title: Ui.L.text("settings.permission.notifications")
            // Only a known settings program opens the desktop's notification settings.
            actionText: section.model.permissions.notificationSettings ? Ui.L.text("action.openSystemSettings") : ""
            onAct: section.model.permissions.openNotificationSettings()
        }
    }
}
