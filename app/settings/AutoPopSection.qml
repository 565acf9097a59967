import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Settings

// The writing-box section: its hot key, the auto pop-up's mode and, while it is on, the missing accessibility
// warning, the kinds of text and the applications it knows with a switch each. Binds and forwards.
SettingsSection {
    id: section

    required property SettingsModel model

    readonly property bool on: model.autoPop !== SettingsModel.Off
    // The native language's name (the stored language is always among the choices).
    readonly property string nativeName: {
        const choices = model.nativeChoices
        for (let i = 0; i < choices.length; ++i) {
            if (choices[i].tag === model.nativeLanguage)
                return choices[i].name
        }
        return model.nativeLanguage
    }

    header: Ui.L.text("writeBox.title")
    footer: Ui.L.text("writeBox.auto.footer", {hotkey: model.writeBoxHotkey})

    RecorderRow {
        model: section.model
        kind: 3
        title: Ui.L.text("feature.writeBox")
        keyText: section.model.writeBoxHotkey
    }
    SettingsRow {
        title: Ui.L.text("writeBox.auto.title")
        description: Ui.L.text("writeBox.auto.hint.settings")
        MenuPicker {
            label: Ui.L.text("writeBox.auto.title")
            options: [{value: SettingsModel.All, label: Ui.L.text("writeBox.auto.mode.all")},
                      {value: SettingsModel.Chosen, label: Ui.L.text("writeBox.auto.mode.chosen")},
                      {value: SettingsModel.Off, label: Ui.L.text("writeBox.auto.mode.off")}]
            current: section.model.autoPop
            onChosen: value => section.model.setAutoPop(value)
        }
    }
    SettingsRow {
        visible: section.on && !section.model.accessibility
        title: Ui.L.text("settings.permission.accessibility")
        description: Ui.L.text("settings.permission.accessibility.note")
        PermissionStatus {
            granted: false
            title: Ui.L.text("settings.permission.accessibility")
            actionText: Ui.L.text("settings.permission.accessibility.turnOn")
            onAct: section.model.enableAccessibility()
        }
    }
    SwitchRow {
        visible: section.on
        title: Ui.L.text("writeBox.auto.kind.native", {native: section.nativeName})
        description: Ui.L.text("writeBox.auto.kind.native.note", {native: section.nativeName})
        on: section.model.autoNative
        onFlipped: value => section.model.setAutoPopKinds(value, section.model.autoMixed, section.model.autoEnglish)
    }
    SwitchRow {
        visible: section.on
        title: Ui.L.text("writeBox.auto.kind.mixed", {native: section.nativeName})
        description: Ui.L.text("writeBox.auto.kind.mixed.note", {native: section.nativeName})
        on: section.model.autoMixed
        onFlipped: value => section.model.setAutoPopKinds(section.model.autoNative, value, section.model.autoEnglish)
    }
    SwitchRow {
        visible: section.on
        title: Ui.L.text("writeBox.auto.kind.english")
        description: Ui.L.text("writeBox.auto.kind.english.note")
        on: section.model.autoEnglish
        onFlipped: value => section.model.setAutoPopKinds(section.model.autoNative, section.model.autoMixed, value)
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
                text: section.model.autoFound === 0
                      ? Ui.L.text("writeBox.auto.apps.empty")
                      : Ui.L.text("writeBox.auto.apps.count", {found: String(section.model.autoFound),
                                                                on: String(section.model.autoOn)})
                wrapMode: Text.Wrap
                color: Ui.Palette.textSecondary
                font.family: Ui.Theme.fontFamily
                font.pixelSize: SettingsMetrics.smallText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item {
                visible: section.model.autoFound !== 0 || section.model.autoAppSearch !== ""
                width: parent.width
                height: visible ? search.implicitHeight + 2 * SettingsMetrics.labelSpacing : 0
                BoxField {
                    id: search
                    y: SettingsMetrics.labelSpacing
                    width: parent.width
                    label: Ui.L.text("writeBox.auto.apps.search")
                    placeholderText: Ui.L.text("writeBox.auto.apps.search")
                    value: section.model.autoAppSearch
                    onEdited: text => section.model.autoAppSearch = text
                }
            }
            Ui.PlainLabel {
                visible: section.model.autoAppsNote !== ""
                width: parent.width
                text: section.model.autoAppsNote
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
        model: section.on ? section.model.autoApps : []
        delegate: SettingsRow {
            id: appRow
            required property var modelData
            // The delegate's own view of the section (a delegate reaches outside ids only through it).
            readonly property SettingsModel settings: section.model // qmllint disable unqualified
            readonly property string nativeName: section.nativeName // qmllint disable unqualified

            title: modelData.name
            description: modelData.readable === undefined || modelData.readable === null
                         ? Ui.L.text("writeBox.auto.app.unknown")
                         : (modelData.readable ? Ui.L.text("writeBox.auto.app.readable")
                                               : Ui.L.text("writeBox.auto.app.unreadable",
                                                           {hotkey: settings.writeBoxHotkey}))

            CheckItem {
                anchors.verticalCenter: parent.verticalCenter
                visible: !appRow.settings.autoNative
                enabled: appRow.modelData.on
                text: Ui.L.text("writeBox.auto.app.nativeToo", {native: appRow.nativeName})
                on: appRow.modelData.nativeToo
                onFlipped: value => appRow.settings.setAutoPopApp(appRow.modelData.id, appRow.modelData.on, value)
            }
            ToggleSwitch {
                anchors.verticalCenter: parent.verticalCenter
                small: true
                label: Ui.L.text("writeBox.auto.app.toggle.aria", {app: appRow.modelData.name})
                on: appRow.modelData.on
                onFlipped: value => appRow.settings.setAutoPopApp(appRow.modelData.id, value, appRow.modelData.nativeToo)
            }
        }
    }
}
