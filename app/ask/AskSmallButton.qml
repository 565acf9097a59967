import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Cards as Cards

// A 24-point icon button of the ask cards: the icon in the muted colour; `label` is its tip and accessible name.
Cards.CardIconButton {
    iconColor: Ui.Palette.textMuted
    activeFocusOnTab: true
}
