import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Settings

// The language section, shown only when there is a choice: the interface language when at least two languages
// besides automatic exist, the native language when the server offers at least two. Binds and forwards.
SettingsSection {
    id: section

    required property SettingsModel model

    // "auto" comes first and is no language of its own.
    readonly property bool uiChoice: model.languages.uiLanguages.length - 1 >= 2
    readonly property bool nativeChoice: model.languages.natives.length >= 2

    visible: uiChoice || nativeChoice
    header: Ui.L.text("settings.language")
    footer: model.languages.nativeChanged

    SettingsRow {
        visible: section.uiChoice
        title: Ui.L.text("settings.language.ui")
        MenuPicker {
            label: Ui.L.text("settings.language.ui")
            options: section.model.languages.uiLanguages
            valueRole: "tag"
            labelRole: "name"
            current: section.model.languages.uiLanguage
            onChosen: value => section.model.languages.setUILanguage(value)
        }
    }
    SettingsRow {
        visible: section.nativeChoice
        title: Ui.L.text("settings.language.native")
        description: Ui.L.text("settings.language.native.hint")
        MenuPicker {
            label: Ui.L.text("settings.language.native")
            options: section.model.languages.nativeChoices
            valueRole: "tag"
            labelRole: "name"
            current: section.model.languages.nativeLanguage
            onChosen: value => section.model.languages.setNativeLanguage(value)
        }
    }
}
