import QtQuick
import Vantrop.Settings

// A row whose content is a switch carrying the row's title and description. Binds and forwards.
SettingsRow {
    id: row

    property bool on: false
    signal flipped(bool on)

    ToggleSwitch {
        label: row.title
        detail: row.description
        on: row.on
        onFlipped: value => row.flipped(value)
    }
}
