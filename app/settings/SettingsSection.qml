import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Settings

// A section of the form: its header, its rows on one rounded surface with a line between neighbours, and a footer
// in small print when there is one. Binds only.
Column {
    id: section

    required property string header
    property string footer: ""
    default property alias rows: body.data

    spacing: SettingsMetrics.headerGap

    Ui.PlainLabel {
        x: SettingsMetrics.rowPaddingH
        width: section.width - 2 * SettingsMetrics.rowPaddingH
        text: section.header
        wrapMode: Text.Wrap
        color: Ui.Palette.textSecondary
        font.family: Ui.Theme.fontFamily
        font.pixelSize: SettingsMetrics.headerText
        font.weight: Font.DemiBold
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Rectangle {
        width: section.width
        height: body.implicitHeight
        radius: SettingsMetrics.sectionRadius
        color: Ui.Palette.section.fill
        border.width: Ui.Metrics.borderWidth
        border.color: Ui.Palette.section.border

        Column {
            id: body
            width: parent.width
        }

        // The lines between visible neighbours.
        Repeater {
            model: body.children.length
            delegate: Rectangle {
                required property int index
                // The delegate's own view of the rows (a delegate reaches outside ids only through it).
                readonly property Column rows: body // qmllint disable unqualified
                readonly property Item above: rows.children[index]
                visible: index > 0 && above.visible && above.height > 0 && above.y > 0
                x: SettingsMetrics.rowPaddingH
                y: above.y
                width: parent.width - SettingsMetrics.rowPaddingH
                height: Ui.Metrics.borderWidth
                color: Ui.Palette.section.border
            }
        }
    }

    Ui.PlainLabel {
        visible: section.footer !== ""
        x: SettingsMetrics.rowPaddingH
        width: section.width - 2 * SettingsMetrics.rowPaddingH
        text: section.footer
        wrapMode: Text.Wrap
        color: Ui.Palette.textSecondary
        font.family: Ui.Theme.fontFamily
        font.pixelSize: SettingsMetrics.smallText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
