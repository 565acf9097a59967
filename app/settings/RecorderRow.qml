import QtQuick
import Vantrop.Settings

// A hot-key row: the feature's title and the recorder of its field. Binds and forwards.
SettingsRow {
    id: row

    required property SettingsModel model
    // The field: SettingsModel's hot-key kind (1 screenshot, 2 clipboard, 3 writing box, 4 quick translate).
    required property int kind
    required property string keyText

    KeyRecorder {
        title: row.title
        keyText: row.keyText
        recording: row.model.recording === row.kind
        // Read again whenever a status may have changed, and when a recording starts or ends.
        status: row.model.hotkeyRevision >= 0 && row.model.recording >= 0 ? row.model.hotkeyStatus(row.kind) : ({})
        onStart: row.model.startRecording(row.kind)
    }
}
