import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Settings

// The hot-key section: the screenshot, clipboard and quick-translate recorders, and the double-copy switch. The
// writing box's recorder is in its own section. Binds and forwards.
SettingsSection {
    id: section

    required property SettingsModel model

    header: Ui.L.text("settings.hotkeys")
    footer: Ui.L.text("settings.hotkeys.footer")

    RecorderRow {
        model: section.model
        kind: 1
        title: Ui.L.text("feature.screenshot")
        keyText: section.model.hotkeys.screenshotHotkey
    }
    RecorderRow {
        model: section.model
        kind: 2
        title: Ui.L.text("feature.clipboard")
        keyText: section.model.hotkeys.clipboardHotkey
    }
    RecorderRow {
        model: section.model
        kind: 4
        title: Ui.L.text("feature.quickTranslate")
        keyText: section.model.hotkeys.quickTranslateHotkey !== "" ? section.model.hotkeys.quickTranslateHotkey
                                                                   : Ui.L.text("settings.hotkey.unset")
    }
    SwitchRow {
        title: Ui.L.text("settings.copyCopy")
        description: Ui.L.text("settings.copyCopy.hint")
        on: section.model.copyCopy
        onFlipped: value => section.model.setCopyCopy(value)
    }
}
