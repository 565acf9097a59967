pragma Singleton
import QtQuick

// The sizes, gaps and type sizes of the writing views (the text input, the result, the change list, the mode
// chips), in logical pixels.
QtObject {
    // Text input: its width before a layout gives one, its default height bounds, the text's insets.
    readonly property int inputWidth: 300
    readonly property int inputMinHeight: 30
    readonly property int inputMaxHeight: 80
    readonly property int inputInsetH: 4
    readonly property int inputInsetV: 5

    // Result view.
    readonly property int resultSpacing: 6
    readonly property int resultText: 14
    readonly property int resultLineSpacing: 4
    readonly property real fadedOpacity: 0.45
    readonly property int noteText: 12
    readonly property int cleanSpacing: 2
    readonly property int cleanRowSpacing: 6
    readonly property int cleanIcon: 14
    readonly property int cleanText: 12
    readonly property int cleanHintIndent: 20
    readonly property int meaningLabelText: 12
    readonly property int meaningText: 14
    readonly property int meaningSpacing: 6

    // Sentence star.
    readonly property int starFrame: 22
    readonly property int starIcon: 14

    // Change list: the default bound of a scrolling list, then its parts.
    readonly property int whyMaxHeight: 240
    readonly property int whyDividerGap: 10
    readonly property int whyHeaderSpacing: 6
    readonly property int whyHeaderHeight: 34
    readonly property int whyChevron: 13
    readonly property int whyHeaderText: 12
    readonly property int whyListSpacing: 6
    readonly property int sectionSpacing: 3
    readonly property int sectionGap: 4
    readonly property int sectionLabelText: 11
    readonly property int sectionSentenceText: 12
    readonly property int sectionIndent: 8
    readonly property int rowSpacing: 3
    readonly property int rowHeaderSpacing: 4
    readonly property int rowInsetTop: 7
    readonly property int rowInsetLeading: 10
    readonly property int rowInsetBottom: 8
    readonly property int rowInsetTrailing: 8
    readonly property int rowRadius: 6
    readonly property real undoneOpacity: 0.55
    readonly property int ordinalText: 12
    readonly property int changeText: 12
    readonly property int changeTextMinWidth: 72
    readonly property int scrollBarGap: 2
    readonly property int kindText: 11
    readonly property int kindInset: 6
    readonly property int kindHeight: 18
    readonly property int kindRadius: 4
    readonly property int rowNoteText: 12
    readonly property int keptText: 11
    readonly property int undoText: 11
    readonly property int keepAllText: 12

    // The small outlined buttons of the change list (ask, keep).
    readonly property int askText: 11
    readonly property int askInset: 7
    readonly property int askHeight: 20
    readonly property int askRadius: 6

    // Mode chips.
    readonly property int chipSpacing: 6
    readonly property int chipText: 12
    readonly property int chipInset: 11
    readonly property int chipHeight: 26
    readonly property int chipRadius: 6
}
