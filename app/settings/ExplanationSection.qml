import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Settings

// The explanation section: the detail level and the dimension chips, with the push state as its footer. Binds and
// forwards.
SettingsSection {
    id: section

    required property SettingsModel model

    header: Ui.L.text("settings.explain.section")
    footer: model.explanation.syncNote

    Item {
        width: parent ? parent.width : implicitWidth
        implicitHeight: level.implicitHeight + 2 * SettingsMetrics.rowPaddingV
        SegmentedPicker {
            id: level
            x: SettingsMetrics.rowPaddingH
            y: SettingsMetrics.rowPaddingV
            title: Ui.L.text("settings.explain.level")
            options: [{value: "brief", label: Ui.L.text("level.brief")},
                      {value: "medium", label: Ui.L.text("level.medium")},
                      {value: "detailed", label: Ui.L.text("level.detailed")}]
            current: section.model.explanation.detail
            onChosen: value => section.model.explanation.setDetail(value)
        }
    }
    Item {
        width: parent ? parent.width : implicitWidth
        implicitHeight: dims.implicitHeight + 2 * SettingsMetrics.rowPaddingV

        Column {
            id: dims
            x: SettingsMetrics.rowPaddingH
            y: SettingsMetrics.rowPaddingV
            width: parent.width - 2 * SettingsMetrics.rowPaddingH
            spacing: SettingsMetrics.stackSpacing

            Ui.PlainLabel {
                width: parent.width
                text: Ui.L.text("settings.explain.dims")
                wrapMode: Text.Wrap
                color: Ui.Palette.text
                font.family: Ui.Theme.fontFamily
                font.pixelSize: SettingsMetrics.titleText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Ui.PlainLabel {
                width: parent.width
                text: Ui.L.text("settings.explain.dims.hint")
                wrapMode: Text.Wrap
                color: Ui.Palette.textSecondary
                font.family: Ui.Theme.fontFamily
                font.pixelSize: SettingsMetrics.smallText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            ChipFlow {
                width: parent.width
                model: section.model
            }
        }
    }
}
