import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Ask

// Stands where the entry's card goes until the card view is in the module: the card's frame with its phase and
// answer text.
Rectangle {
    id: card

    required property AskEntry entry
    property var actions
    property bool liveInput: true
    property bool inline: true

    implicitHeight: body.implicitHeight + 2 * Ui.Metrics.spacingSmall
    radius: Ui.Metrics.radiusCard
    color: Ui.Palette.card
    border.width: Ui.Metrics.borderWidth
    border.color: Ui.Palette.border

    Text {
        id: body
        x: Ui.Metrics.spacingMedium
        y: Ui.Metrics.spacingSmall
        width: card.width - 2 * Ui.Metrics.spacingMedium
        text: !card.entry ? "" : card.entry.phase === "done" ? (card.entry.translation !== "" ? card.entry.translation
                                                                                           : card.entry.bestAnswer)
                                                         : card.entry.phase + " " + card.entry.phaseMessage
        wrapMode: Text.Wrap
        color: Ui.Palette.text
        font.family: Ui.Theme.fontFamily
        font.pixelSize: Ui.Metrics.textControl
    }
}
