import QtQuick
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Settings

// A plain text button in the accent colour (the deletion box's forgotten-password link).
T.AbstractButton {
    id: link

    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight
    padding: 0
    hoverEnabled: true
    activeFocusOnTab: true
    opacity: enabled ? 1 : Ui.Metrics.disabledOpacity

    Accessible.role: Accessible.Link
    Accessible.name: text
    Accessible.onPressAction: if (link.enabled) link.clicked()
    Keys.onReturnPressed: link.clicked()
    Keys.onEnterPressed: link.clicked()

    contentItem: Ui.PlainLabel {
        text: link.text
        color: Ui.Palette.accent
        font.family: Ui.Theme.fontFamily
        font.pixelSize: SettingsMetrics.smallText
        font.underline: link.hovered || link.visualFocus
    }
    background: Item {}
}
