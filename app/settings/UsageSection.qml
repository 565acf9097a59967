import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Settings

// The usage section: work or learning with the mode's note (and the not-synced note after it), and the writing
// statistics while learning. Binds and forwards.
SettingsSection {
    id: section

    required property SettingsModel model

    readonly property bool work: model.usage.usageMode === "work"

    header: Ui.L.text("settings.usage.section")

    Item {
        width: parent ? parent.width : implicitWidth
        implicitHeight: stack.implicitHeight + 2 * SettingsMetrics.rowPaddingV

        Column {
            id: stack
            x: SettingsMetrics.rowPaddingH
            y: SettingsMetrics.rowPaddingV
            width: parent.width - 2 * SettingsMetrics.rowPaddingH
            spacing: SettingsMetrics.stackSpacing

            SegmentedPicker {
                title: Ui.L.text("settings.usage.label")
                options: [{value: "work", label: Ui.L.text("mode.work")},
                          {value: "learning", label: Ui.L.text("mode.learn")}]
                current: section.model.usage.usageMode
                onChosen: value => section.model.usage.setUsageMode(value)
            }
            Ui.PlainLabel {
                width: parent.width
                text: (section.work ? Ui.L.text("settings.usage.work.note") : Ui.L.text("settings.usage.learn.note"))
                      + (section.model.usage.usageNotSynced ? Ui.L.text("settings.usage.notSynced") : "")
                wrapMode: Text.Wrap
                color: Ui.Palette.textSecondary
                font.family: Ui.Theme.fontFamily
                font.pixelSize: SettingsMetrics.smallText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
    SwitchRow {
        visible: !section.work
        title: Ui.L.text("settings.stats")
        description: Ui.L.text("settings.stats.hint")
        on: section.model.usage.writingStats
        onFlipped: value => section.model.usage.setWritingStats(value)
    }
}
