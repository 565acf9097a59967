import QtQuick
import Vantrop.Settings

// A hot-key row: the feature's title and the recorder of its field. Binds and forwards.
SettingsRow {
    id: row

    required property SettingsModel model
    readonly property HotkeysModel keys: model.hotkeys
    // The field: HotkeysModel's hot-key kind (1 screenshot, 2 clipboard, 3 writing box, 4 quick translate).
    required property int kind
    required property string keyText

    KeyRecorder {
        title: row.title
        keyText: row.keyText
        recording: row.keys.recording === row.kind
        // Read again whenever a status may have changed, and when a recording starts or ends.
        status: row.keys.hotkeyRevision >= 0 && row.keys.recording >= 0 ? row.keys.hotkeyStatus(row.kind) : ({})
        onStart: row.keys.startRecording(row.kind)
    }
}
