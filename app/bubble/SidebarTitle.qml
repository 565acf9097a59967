import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Bubble

// The sidebar's title: the brand tile and the application's name, at their natural size.
Row {
    spacing: SidebarMetrics.titleSpacing

    Ui.BrandTile {
        anchors.verticalCenter: parent.verticalCenter
        size: SidebarMetrics.brandSize
        width: SidebarMetrics.brandSize
        height: SidebarMetrics.brandSize
    }
    Ui.PlainLabel {
        anchors.verticalCenter: parent.verticalCenter
        text: "Vantrop"
        color: Ui.Palette.text
        font.family: Ui.Theme.fontFamily
        font.pixelSize: Ui.Metrics.textControl
        font.weight: Font.DemiBold
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
}
