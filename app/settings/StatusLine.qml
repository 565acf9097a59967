import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Settings

// One line of status with a coloured dot: `ok` true is fine, false a problem, undefined neutral. Binds only.
Row {
    id: line

    property var ok: undefined
    required property string text
    // The widest the line may be; its text wraps onto a second line, then elides.
    property real maxWidth: 100000

    readonly property bool problem: line.ok === false
    readonly property color dotColor: line.ok === true ? Ui.Palette.success
                                                       : (line.problem ? Ui.Palette.error : Ui.Palette.textMuted)

    spacing: SettingsMetrics.statusSpacing

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: SettingsMetrics.statusDot
        height: SettingsMetrics.statusDot
        radius: SettingsMetrics.statusDot / 2
        color: line.dotColor
    }
    Ui.PlainLabel {
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, Math.max(0, line.maxWidth - SettingsMetrics.statusDot - line.spacing))
        text: line.text
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        color: line.problem ? Ui.Palette.error : Ui.Palette.textSecondary
        font.family: Ui.Theme.fontFamily
        font.pixelSize: SettingsMetrics.smallText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
