pragma Singleton
import QtQuick
import Vantrop.Ui as Ui

// The sizes, gaps and type sizes of the writing views (the text input, the result, the change list, the mode
// chips), in logical pixels.
QtObject {
    // Text input: its width before a layout gives one, its default height bounds, the text's insets.
    readonly property int inputWidth: 300
    readonly property int inputMinHeight: 30
    readonly property int inputMaxHeight: 80
    readonly property int inputInsetH: Ui.Metrics.unit
    readonly property int inputInsetV: 5

    // Result view.
    readonly property int resultSpacing: Ui.Metrics.unit * 1.5
    readonly property int resultText: Ui.Metrics.fontSize + 1
    readonly property int resultLineSpacing: Ui.Metrics.unit
    readonly property real fadedOpacity: 0.45
    readonly property int noteText: Ui.Metrics.fontSize - 1
    readonly property int cleanSpacing: Ui.Metrics.unit / 2
    readonly property int cleanRowSpacing: Ui.Metrics.unit * 1.5
    readonly property int cleanIcon: 14
    readonly property int cleanText: Ui.Metrics.fontSize - 1
    readonly property int cleanHintIndent: Ui.Metrics.unit * 5
    readonly property int meaningLabelText: Ui.Metrics.fontSize - 1
    readonly property int meaningText: Ui.Metrics.fontSize + 1
    readonly property int meaningSpacing: Ui.Metrics.unit * 1.5

    // Sentence star.
    readonly property int starFrame: 22
    readonly property int starIcon: 14

    // Change list: the default bound of a scrolling list, then its parts.
    readonly property int whyMaxHeight: 240
    readonly property int whyDividerGap: Ui.Metrics.unit * 2.5
    readonly property int whyHeaderSpacing: Ui.Metrics.unit * 1.5
    readonly property int whyHeaderHeight: 34
    readonly property int whyChevron: 13
    readonly property int whyHeaderText: Ui.Metrics.fontSize - 1
    readonly property int whyListSpacing: Ui.Metrics.unit * 1.5
    readonly property int sectionSpacing: 3
    readonly property int sectionGap: Ui.Metrics.unit
    readonly property int sectionLabelText: Ui.Metrics.fontSize - 2
    readonly property int sectionSentenceText: Ui.Metrics.fontSize - 1
    readonly property int sectionIndent: Ui.Metrics.unit * 2
    readonly property int rowSpacing: 3
    readonly property int rowHeaderSpacing: Ui.Metrics.unit
    readonly property int rowInsetTop: 7
    readonly property int rowInsetLeading: Ui.Metrics.unit * 2.5
    readonly property int rowInsetBottom: Ui.Metrics.unit * 2
    readonly property int rowInsetTrailing: Ui.Metrics.unit * 2
    readonly property int rowRadius: Ui.Metrics.radius
    readonly property real undoneOpacity: 0.55
    readonly property int ordinalText: Ui.Metrics.fontSize - 1
    readonly property int changeText: Ui.Metrics.fontSize - 1
    readonly property int changeTextMinWidth: 72
    readonly property int scrollBarGap: Ui.Metrics.unit / 2
    readonly property int kindText: Ui.Metrics.fontSize - 2
    readonly property int kindInset: Ui.Metrics.unit * 1.5
    readonly property int kindHeight: 18
    readonly property int kindRadius: 4
    readonly property int rowNoteText: Ui.Metrics.fontSize - 1
    readonly property int keptText: Ui.Metrics.fontSize - 2
    readonly property int undoText: Ui.Metrics.fontSize - 2
    readonly property int keepAllText: Ui.Metrics.fontSize - 1

    // The small outlined buttons of the change list (ask, keep).
    readonly property int askText: Ui.Metrics.fontSize - 2
    readonly property int askInset: 7
    readonly property int askHeight: 20
    readonly property int askRadius: Ui.Metrics.radius

    // Mode chips.
    readonly property int chipSpacing: Ui.Metrics.unit * 1.5
    readonly property int chipText: Ui.Metrics.fontSize - 1
    readonly property int chipInset: 11
    readonly property int chipHeight: 26
    readonly property int chipRadius: Ui.Metrics.radius
}
