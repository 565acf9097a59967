import QtQuick
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Settings

// The hot-key recorder of one field: a key face that starts recording when pressed, and beside it the field's
// status line, or a spacer of the same width when it has none, so that the faces of every row line up.
Row {
    id: recorder

    // The row's title, read with the key text by assistive technologies.
    required property string title
    required property string keyText
    required property bool recording
    // The model's status line of the field: {text, status} (HotkeysModel.Status); an empty map shows no line.
    property var status: ({})

    readonly property bool hasStatus: status !== undefined && status !== null && status.text !== undefined

    signal start()

    spacing: SettingsMetrics.recorderSpacing

    T.AbstractButton {
        id: face
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: Math.max(SettingsMetrics.recorderMinWidth, implicitContentWidth + leftPadding + rightPadding)
        implicitHeight: SettingsMetrics.recorderHeight
        leftPadding: SettingsMetrics.recorderInset
        rightPadding: SettingsMetrics.recorderInset
        topPadding: 0
        bottomPadding: 0
        activeFocusOnTab: true
        text: recorder.recording ? Ui.L.text("settings.hotkey.recording") : recorder.keyText

        Accessible.role: Accessible.Button
        Accessible.name: Ui.L.text("settings.hotkey.recorder.aria",
                                   {feature: recorder.title, hotkey: recorder.keyText})
        Accessible.onPressAction: if (face.enabled) face.clicked()
        Keys.onReturnPressed: face.clicked()
        Keys.onEnterPressed: face.clicked()
        onClicked: recorder.start()

        background: Rectangle {
            radius: SettingsMetrics.recorderRadius
            color: Ui.Palette.inputFill
            border.width: face.visualFocus ? Ui.Metrics.focusWidth : Ui.Metrics.borderWidth
            border.color: recorder.recording || face.visualFocus ? Ui.Palette.accent : Ui.Palette.inputBorder
        }
        contentItem: Ui.PlainLabel {
            text: face.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: Ui.Palette.text
            font.family: "monospace"
            font.pixelSize: SettingsMetrics.smallText
        }
    }

    StatusLine {
        anchors.verticalCenter: parent.verticalCenter
        visible: recorder.hasStatus
        width: SettingsMetrics.statusWidth
        maxWidth: SettingsMetrics.statusWidth
        ok: !recorder.hasStatus || recorder.status.status === HotkeysModel.Note ? undefined
                                                                                  : recorder.status.status === HotkeysModel.Ok
        text: recorder.hasStatus ? recorder.status.text : ""
    }
    Item {
        visible: !recorder.hasStatus
        width: SettingsMetrics.statusWidth
        height: 1
    }
}
