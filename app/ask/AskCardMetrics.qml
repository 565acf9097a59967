pragma Singleton
import QtQuick

// The sizes, gaps and type sizes of one ask card, its bodies, its small components and the change-question box,
// in logical pixels.
QtObject {
    // Frame.
    readonly property int radius: 12
    readonly property int paddingV: 10
    readonly property int paddingH: 12
    readonly property int spacing: 6

    // Type sizes.
    readonly property int bodyText: 14
    readonly property int smallText: 12
    readonly property int tagText: 11
    readonly property int bestText: 16

    // Rows of the phases.
    readonly property int progressSpacing: 6
    readonly property int rowSpacing: 8
    readonly property int rowMinSpace: 8

    // Kind tag.
    readonly property int kindInsetH: 8
    readonly property int kindInsetV: 2
    readonly property int kindRadius: 6

    // Bodies.
    readonly property int lineSpacing: 4
    readonly property int wayInsetV: 5
    readonly property int waySpacing: 2
    readonly property int wayTextGap: 3
    readonly property int tagGap: 2
    readonly property int expressSpacing: 2
    readonly property int expressPendingGap: 6
    readonly property int grammarSpacing: 6
    readonly property int whyMax: 560
    readonly property int followupMax: 320

    // Actions row.
    readonly property int actionsSpacing: 8
    readonly property int actionsGap: 4
    readonly property int chipSpacing: 6
    readonly property int toggleSpacing: 3
    readonly property int toggleIcon: 11
    readonly property int menuWidth: 150

    // Chips (AskChip): the normal and the large kind.
    readonly property int chipText: 12
    readonly property int chipTextLarge: 14
    readonly property int chipInset: 9
    readonly property int chipInsetLarge: 12
    readonly property int chipHeight: 24
    readonly property int chipHeightLarge: 28
    readonly property int chipRadius: 7
    readonly property int chipIcon: 12
    readonly property int chipLabelSpacing: 4
    readonly property int doneDash: 3
    readonly property int doneGap: 2

    // Small components.
    readonly property int smallButton: 24
    readonly property int smallIcon: 14
    readonly property int askTagInset: 5
    readonly property int askTagHeight: 17
    readonly property int askTagRadius: 5
    readonly property int tipSpacing: 6
    readonly property int tipGap: 4
    readonly property int tipIcon: 13
    readonly property int tipIconGap: 1
    readonly property int detailSpacing: 3
    readonly property int detailPointSpacing: 5
    readonly property int detailIndent: 9
    readonly property int detailBar: 3
    readonly property int termsSpacing: 6
    readonly property int termsGap: 4
    readonly property int termHeight: 22
    readonly property int termInset: 8
    readonly property int termRadius: 6
    readonly property int dash: 3

    // Change-question box.
    readonly property int changeSpacing: 4
    readonly property int changeGap: 4
    readonly property int questionGap: 6
    readonly property int questionLead: 40
    readonly property int questionInsetH: 8
    readonly property int questionInsetV: 4
    readonly property int questionRadius: 6
    readonly property int failureSpacing: 8
    readonly property int inputRowGap: 2
    readonly property int inputRowSpacing: 6
    readonly property int inputMinHeight: 30
    readonly property int inputMaxHeight: 80
    readonly property int inputInsetH: 9
    readonly property int inputInsetV: 5
    readonly property int hintInsetLeading: 9
    readonly property int hintInsetTrailing: 6
    readonly property int sendGapBelow: 1
}
