import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Notes

// A card of the notes pages: its rows on a rounded panel. An openable card is a button that lights up under the
// pointer and calls `open`; any other card is the face alone, never hovered and not a Tab stop.
T.AbstractButton {
    id: card

    property bool openable: true
    // The rows, top to bottom, filling the card's width.
    default property alias rows: column.data
    property alias rowSpacing: column.spacing
    // What assistive technologies read for an openable card.
    property string accessibleName

    signal open()

    readonly property color fillColor: card.hovered ? Ui.Palette.subtleActive : Ui.Palette.subtle

    hoverEnabled: openable
    activeFocusOnTab: openable
    focusPolicy: openable ? Qt.StrongFocus : Qt.NoFocus
    leftPadding: NotesMetrics.cardInsetH
    rightPadding: NotesMetrics.cardInsetH
    topPadding: NotesMetrics.cardInsetV
    bottomPadding: NotesMetrics.cardInsetV
    implicitWidth: column.implicitWidth + leftPadding + rightPadding
    implicitHeight: column.implicitHeight + topPadding + bottomPadding

    Accessible.role: openable ? Accessible.Button : Accessible.Grouping
    Accessible.name: accessibleName
    Accessible.onPressAction: if (card.openable) card.open()
    Keys.onReturnPressed: if (card.openable) card.open()
    Keys.onEnterPressed: if (card.openable) card.open()
    onClicked: if (card.openable) card.open()

    // The rows live outside the deferred content item, which only carries them.
    ColumnLayout {
        id: column
        parent: card.contentItem
        width: parent ? parent.width : 0
        spacing: 0
    }
    contentItem: Item {
        implicitHeight: column.implicitHeight
    }

    background: Rectangle {
        radius: NotesMetrics.cardRadius
        color: card.fillColor
        border.width: card.visualFocus ? Ui.Metrics.focusWidth : 0
        border.color: Ui.Palette.focusBorder
    }
}
