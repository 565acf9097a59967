import QtQuick
import Vantrop.Writebox

// The auto pop-up card's window content: the writing box's view in its card form.
WriteBoxView {
    card: true
}
