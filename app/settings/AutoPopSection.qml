import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Settings

// The writing-box section: its hot key, the auto pop-up's mode and, while it is on, the missing accessibility
// warning, the kinds of text and the applications it knows with a switch each. Binds and forwards.
SettingsSection {
    id: section

    required property SettingsModel model
    readonly property AutoPopModel card: model.autoPopUp

    readonly property bool on: card.autoPop !== AutoPopModel.Off
    // The native language's name (the stored language is always among the choices).
    readonly property string nativeName: {
        const choices = model.languages.nativeChoices
        for (let i = 0; i < choices.length; ++i) {
            if (choices[i].tag === model.languages.nativeLanguage)
                return choices[i].name
        }
        return model.languages.nativeLanguage
    }

    header: Ui.L.text("writeBox.title")
    footer: Ui.L.text("writeBox.auto.footer", {hotkey: model.hotkeys.writeBoxHotkey})

    RecorderRow {
        model: section.model
        kind: 3
        title: Ui.L.text("feature.writeBox")
        keyText: section.model.hotkeys.writeBoxHotkey
    }
    SettingsRow {
        title: Ui.L.text("writeBox.auto.title")
        description: Ui.L.text("writeBox.auto.hint.settings")
        MenuPicker {
            label: Ui.L.text("writeBox.auto.title")
            options: [{value: AutoPopModel.All, label: Ui.L.text("writeBox.auto.mode.all")},
                      {value: AutoPopModel.Chosen, label: Ui.L.text("writeBox.auto.mode.chosen")},
                      {value: AutoPopModel.Off, label: Ui.L.text("writeBox.auto.mode.off")}]
            current: section.card.autoPop
            onChosen: value => section.card.setAutoPop(value)
        }
    }
    SettingsRow {
        visible: section.on && !section.model.permissions.accessibility
        title: Ui.L.text("settings.permission.accessibility")
        description: Ui.L.text("settings.permission.accessibility.note")
        PermissionStatus {
            granted: false
            title: Ui.L.text("settings.permission.accessibility")
            actionText: Ui.L.text("settings.permission.accessibility.turnOn")
            onAct: section.model.permissions.enableAccessibility()
        }
    }
    SwitchRow {
        visible: section.on
        title: Ui.L.text("writeBox.auto.kind.native", {native: section.nativeName})
        description: Ui.L.text("writeBox.auto.kind.native.note", {native: section.nativeName})
        on: section.card.autoNative
        onFlipped: value => section.card.setAutoPopKinds(value, section.card.autoMixed, section.card.autoEnglish)
    }
    SwitchRow {
        visible: section.on
        title: Ui.L.text("writeBox.auto.kind.mixed", {native: section.nativeName})
        description: Ui.L.text("writeBox.auto.kind.mixed.note", {native: section.nativeName})
        on: section.card.autoMixed
        onFlipped: value => section.card.setAutoPopKinds(section.card.autoNative, value, section.card.autoEnglish)
    }
    SwitchRow {
        visible: section.on
        title: Ui.L.text("writeBox.auto.kind.english")
        description: Ui.L.text("writeBox.auto.kind.english.note")
        on: section.card.autoEnglish
        onFlipped: value => section.card.setAutoPopKinds(section.card.autoNative, section.card.autoMixed, value)
    }

    // The list's header: its title, the count, the search field and the note.
    Item {
        visible: section.on
        width: parent ? parent.width : implicitWidth
        implicitHeight: listHeader.implicitHeight + 2 * SettingsMetrics.rowPaddingV

        Column {
            id: listHeader
            x: SettingsMetrics.rowPaddingH
            y: SettingsMetrics.rowPaddingV
            width: parent.width - 2 * SettingsMetrics.rowPaddingH
            spacing: SettingsMetrics.labelSpacing

            Ui.PlainLabel {
                width: parent.width
                text: Ui.L.text("writeBox.auto.apps.title")
                wrapMode: Text.Wrap
                color: Ui.Palette.text
                font.family: Ui.Theme.fontFamily
                font.pixelSize: SettingsMetrics.titleText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Ui.PlainLabel {
                width: parent.width
                text: section.card.autoFound === 0
                      ? Ui.L.text("writeBox.auto.apps.empty")
                      : Ui.L.text("writeBox.auto.apps.count", {found: String(section.card.autoFound),
                                                                on: String(section.card.autoOn)})
                wrapMode: Text.Wrap
                color: Ui.Palette.textSecondary
                font.family: Ui.Theme.fontFamily
                font.pixelSize: SettingsMetrics.smallText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item {
                visible: section.card.autoFound !== 0 || section.card.autoAppSearch !== ""
                width: parent.width
                height: visible ? search.implicitHeight + 2 * SettingsMetrics.labelSpacing : 0
                BoxField {
                    id: search
                    y: SettingsMetrics.labelSpacing
                    width: parent.width
                    label: Ui.L.text("writeBox.auto.apps.search")
                    placeholderText: Ui.L.text("writeBox.auto.apps.search")
                    value: section.card.autoAppSearch
                    onEdited: text => section.card.autoAppSearch = text
                }
            }
            Ui.PlainLabel {
                visible: section.card.autoAppsNote !== ""
                width: parent.width
                text: section.card.autoAppsNote
                wrapMode: Text.Wrap
                color: Ui.Palette.textSecondary
                font.family: Ui.Theme.fontFamily
                font.pixelSize: SettingsMetrics.smallText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    // One row per application, in the model's order.
    Repeater {
        model: section.on ? section.card.autoApps : []
        delegate: SettingsRow {
            id: appRow
            required property var modelData
            // The delegate's own view of the section (a delegate reaches outside ids only through it).
            readonly property SettingsModel settings: section.model // qmllint disable unqualified
            readonly property AutoPopModel card: section.card // qmllint disable unqualified
            readonly property string nativeName: section.nativeName // qmllint disable unqualified

            title: modelData.name
            description: modelData.readable === undefined || modelData.readable === null
                         ? Ui.L.text("writeBox.auto.app.unknown")
                         : (modelData.readable ? Ui.L.text("writeBox.auto.app.readable")
                                               : Ui.L.text("writeBox.auto.app.unreadable",
                                                           {hotkey: settings.hotkeys.writeBoxHotkey}))

            CheckItem {
                anchors.verticalCenter: parent.verticalCenter
                visible: !appRow.card.autoNative
                enabled: appRow.modelData.on
                text: Ui.L.text("writeBox.auto.app.nativeToo", {native: appRow.nativeName})
                on: appRow.modelData.nativeToo
                onFlipped: value => appRow.card.setAutoPopApp(appRow.modelData.id, appRow.modelData.on, value)
            }
            ToggleSwitch {
                anchors.verticalCenter: parent.verticalCenter
                small: true
                label: Ui.L.text("writeBox.auto.app.toggle.aria", {app: appRow.modelData.name})
                on: appRow.modelData.on
                onFlipped: value => appRow.card.setAutoPopApp(appRow.modelData.id, value, appRow.modelData.nativeToo)
            }
        }
    }
}
