import QtQuick
import QtQuick.Layouts
import Vantrop.Ui as Ui
import Vantrop.Settings

// A row of the form: its label (a title and, when given, a smaller dimmed description under it) on the leading side
// and its content (a button, a recorder, a status) on the trailing side. Binds only.
Item {
    id: row

    required property string title
    property string description: ""
    // The trailing content.
    default property alias content: trailing.data

    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(label.implicitHeight, trailing.implicitHeight) + 2 * SettingsMetrics.rowPaddingV

    ColumnLayout {
        id: label
        anchors.left: parent.left
        anchors.leftMargin: SettingsMetrics.rowPaddingH
        anchors.right: trailing.left
        anchors.rightMargin: SettingsMetrics.rowSpacing
        anchors.verticalCenter: parent.verticalCenter
        spacing: SettingsMetrics.labelSpacing

        Ui.PlainLabel {
            Layout.fillWidth: true
            text: row.title
            wrapMode: Text.Wrap
            color: Ui.Palette.text
            font.family: Ui.Theme.fontFamily
            font.pixelSize: SettingsMetrics.titleText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Ui.PlainLabel {
            Layout.fillWidth: true
            visible: row.description !== ""
            text: row.description
            wrapMode: Text.Wrap
            color: Ui.Palette.textSecondary
            font.family: Ui.Theme.fontFamily
            font.pixelSize: SettingsMetrics.smallText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: SettingsMetrics.rowPaddingH
        anchors.verticalCenter: parent.verticalCenter
        spacing: SettingsMetrics.rowSpacing
    }
}
