pragma Singleton
import QtQuick
import Vantrop.Ui as Ui

// The one colour of the grammar-notes pages that the kit does not name; every other colour is the kit's, under the
// kit's name.
QtObject {
    // The red of wrong text and of the idle delete label, brighter on dark backgrounds.
    readonly property color wrong: Ui.Theme.dark ? Ui.Palette.error : Ui.Palette.danger
}
