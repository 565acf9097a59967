pragma Singleton
import QtQuick
import Vantrop.Ui as Ui

// The sizes, gaps and type sizes of one ask card, its bodies, its small components and the change-question box,
// in logical pixels.
QtObject {
    // Frame.
    readonly property int radius: Ui.Metrics.radius * 2
    readonly property int paddingV: Ui.Metrics.unit * 2.5
    readonly property int paddingH: Ui.Metrics.unit * 3
    readonly property int spacing: Ui.Metrics.unit * 1.5

    // Type sizes.
    readonly property int bodyText: Ui.Metrics.fontSize + 1
    readonly property int smallText: Ui.Metrics.fontSize - 1
    readonly property int tagText: Ui.Metrics.fontSize - 2
    readonly property int bestText: Ui.Metrics.fontSize + 3

    // Rows of the phases.
    readonly property int progressSpacing: Ui.Metrics.unit * 1.5
    readonly property int rowSpacing: Ui.Metrics.unit * 2
    readonly property int rowMinSpace: Ui.Metrics.unit * 2

    // Kind tag.
    readonly property int kindInsetH: Ui.Metrics.unit * 2
    readonly property int kindInsetV: Ui.Metrics.unit / 2
    readonly property int kindRadius: Ui.Metrics.radius

    // Bodies.
    readonly property int lineSpacing: Ui.Metrics.unit
    readonly property int wayInsetV: 5
    readonly property int waySpacing: Ui.Metrics.unit / 2
    readonly property int wayTextGap: 3
    readonly property int tagGap: Ui.Metrics.unit / 2
    readonly property int expressSpacing: Ui.Metrics.unit / 2
    readonly property int expressPendingGap: Ui.Metrics.unit * 1.5
    readonly property int grammarSpacing: Ui.Metrics.unit * 1.5
    readonly property int whyMax: 560
    readonly property int followupMax: 320

    // Actions row.
    readonly property int actionsSpacing: Ui.Metrics.unit * 2
    readonly property int actionsGap: Ui.Metrics.unit
    readonly property int chipSpacing: Ui.Metrics.unit * 1.5
    readonly property int toggleSpacing: 3
    readonly property int toggleIcon: 11
    readonly property int menuWidth: 150

    // Chips (AskChip): the normal and the large kind.
    readonly property int chipText: Ui.Metrics.fontSize - 1
    readonly property int chipTextLarge: 14
    readonly property int chipInset: 9
    readonly property int chipInsetLarge: 12
    readonly property int chipHeight: 24
    readonly property int chipHeightLarge: 28
    readonly property int chipRadius: 7
    readonly property int chipIcon: 12
    readonly property int chipLabelSpacing: Ui.Metrics.unit
    readonly property int doneDash: 3
    readonly property int doneGap: Ui.Metrics.unit / 2

    // Small components.
    readonly property int smallButton: 24
    readonly property int smallIcon: 14
    readonly property int askTagInset: 5
    readonly property int askTagHeight: 17
    readonly property int askTagRadius: 5
    readonly property int tipSpacing: Ui.Metrics.unit * 1.5
    readonly property int tipGap: Ui.Metrics.unit
    readonly property int tipIcon: 13
    readonly property int tipIconGap: 1
    readonly property int detailSpacing: 3
    readonly property int detailPointSpacing: 5
    readonly property int detailIndent: 9
    readonly property int detailBar: 3
    readonly property int termsSpacing: Ui.Metrics.unit * 1.5
    readonly property int termsGap: Ui.Metrics.unit
    readonly property int termHeight: 22
    readonly property int termInset: Ui.Metrics.unit * 2
    readonly property int termRadius: Ui.Metrics.radius
    readonly property int dash: 3

    // Change-question box.
    readonly property int changeSpacing: Ui.Metrics.unit
    readonly property int changeGap: Ui.Metrics.unit
    readonly property int questionGap: Ui.Metrics.unit * 1.5
    readonly property int questionLead: Ui.Metrics.unit * 10
    readonly property int questionInsetH: Ui.Metrics.unit * 2
    readonly property int questionInsetV: Ui.Metrics.unit
    readonly property int questionRadius: Ui.Metrics.radius
    readonly property int failureSpacing: Ui.Metrics.unit * 2
    readonly property int inputRowGap: Ui.Metrics.unit / 2
    readonly property int inputRowSpacing: Ui.Metrics.unit * 1.5
    readonly property int inputMinHeight: 30
    readonly property int inputMaxHeight: 80
    readonly property int inputInsetH: 9
    readonly property int inputInsetV: 5
    readonly property int hintInsetLeading: 9
    readonly property int hintInsetTrailing: Ui.Metrics.unit * 1.5
    readonly property int sendGapBelow: 1
}
