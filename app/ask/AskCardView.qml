import QtQuick
import QtQuick.Layouts
import Vantrop.Ui as Ui
import Vantrop.Ask

// The card of one ask entry: what its phase and card call for, in a rounded box. Binds and forwards.
Rectangle {
    id: card

    required property AskEntry entry
    property AskCardActionsObject actions: null
    // Inputs are live text inputs (false: a still rendering that draws them as plain text).
    property bool liveInput: true
    // Shown inline in the sidebar's feed (change questions open under their changes).
    property bool inline: true
    property Ui.UsageModeState usage: Ui.UsageModeState

    implicitHeight: content.implicitHeight + 2 * AskCardMetrics.paddingV
    radius: AskCardMetrics.radius
    color: Ui.Palette.card
    border.width: Ui.Metrics.borderWidth
    border.color: Ui.Palette.border

    ColumnLayout {
        id: content
        x: AskCardMetrics.paddingH
        y: AskCardMetrics.paddingV
        width: parent.width - 2 * AskCardMetrics.paddingH
        spacing: AskCardMetrics.spacing

        RowLayout {
            spacing: AskCardMetrics.progressSpacing
            Ui.Spinner {}
            Text {
                text: card.entry.phase === "routing" ? Ui.L.text("state.generating") : card.entry.phase
                color: Ui.Palette.textMuted
                font.family: Ui.Theme.fontFamily
                font.pixelSize: AskCardMetrics.bodyText
            }
        }
    }
}
