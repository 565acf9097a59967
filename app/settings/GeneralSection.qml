import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Settings

// The general section: start at login (and why the last change failed), the sidebar on top, the appearance and
// the voice. Binds and forwards.
SettingsSection {
    id: section

    required property SettingsModel model

    header: Ui.L.text("settings.general")

    SwitchRow {
        title: Ui.L.text("settings.autostart")
        description: Ui.L.text("settings.autostart.hint")
        on: section.model.general.launchAtLogin
        onFlipped: value => section.model.general.setLaunchAtLogin(value)
    }
    Item {
        visible: section.model.general.launchAtLoginProblem !== ""
        width: parent ? parent.width : implicitWidth
        implicitHeight: problem.implicitHeight + 2 * SettingsMetrics.rowPaddingV
        StatusLine {
            id: problem
            x: SettingsMetrics.rowPaddingH
            y: SettingsMetrics.rowPaddingV
            maxWidth: parent.width - 2 * SettingsMetrics.rowPaddingH
            ok: false
            text: section.model.general.launchAtLoginProblem
        }
    }
    SwitchRow {
        title: Ui.L.text("settings.onTop")
        description: Ui.L.text("settings.onTop.hint")
        on: section.model.general.sidebarOnTop
        onFlipped: value => section.model.general.setSidebarOnTop(value)
    }
    Item {
        width: parent ? parent.width : implicitWidth
        implicitHeight: theme.implicitHeight + 2 * SettingsMetrics.rowPaddingV
        SegmentedPicker {
            id: theme
            x: SettingsMetrics.rowPaddingH
            y: SettingsMetrics.rowPaddingV
            title: Ui.L.text("settings.theme")
            options: [{value: GeneralModel.System, label: Ui.L.text("settings.theme.system")},
                      {value: GeneralModel.Light, label: Ui.L.text("settings.theme.light")},
                      {value: GeneralModel.Dark, label: Ui.L.text("settings.theme.dark")}]
            current: section.model.general.theme
            onChosen: value => section.model.general.setTheme(value)
        }
    }
    SettingsRow {
        title: Ui.L.text("settings.voice")
        description: Ui.L.text("settings.voice.hint")
        MenuPicker {
            label: Ui.L.text("settings.voice")
            options: section.model.general.voices
            valueRole: "id"
            labelRole: "label"
            current: section.model.general.speechVoice
            onChosen: value => section.model.general.setSpeechVoice(value)
        }
    }
}
