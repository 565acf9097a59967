import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Bubble

// The sidebar's toolbar buttons: settings, back to the bubble, pin. Binds and forwards to the toolbar object.
Row {
    id: root

    required property SidebarToolbar toolbar

    spacing: SidebarMetrics.toolbarButtonSpacing

    Ui.IconButton {
        icon.name: "settings"
        label: Ui.L.text("side.settings")
        tip: root.toolbar.settingsTip
        enabled: root.toolbar.settingsEnabled
        onClicked: root.toolbar.settings()
    }
    Ui.IconButton {
        icon.name: "minimize2"
        label: Ui.L.text("side.collapse")
        tip: Ui.L.text(root.toolbar.collapseTipKey)
        onClicked: root.toolbar.collapse()
    }
    Ui.IconButton {
        icon.name: "pin"
        label: Ui.L.text("bubble.pin")
        active: root.toolbar.pinned
        tip: Ui.L.text(root.toolbar.pinTipKey)
        onClicked: root.toolbar.togglePin()
    }
}
