pragma Singleton
import QtQuick
import Vantrop.Ui as Ui

// Interface texts for views: `Ui.L.text("error.unknown")`, `Ui.L.text("password.need.length", {min: 8})`.
QtObject {
    readonly property string language: Ui.LocalizedTexts.language

    // `language` is read so that every binding showing a text follows a switch of the interface language.
    function text(key, args) {
        return language.length >= 0 ? Ui.LocalizedTexts.text(key, args === undefined ? {} : args) : key
    }

    function errorText(code) {
        return language.length >= 0 ? Ui.LocalizedTexts.errorText(code) : code
    }
}
