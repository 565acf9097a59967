pragma Singleton
import QtQuick
import Vantrop.Ui as Ui

// The sizes, gaps and type sizes of the cards and the saved toast, in logical pixels.
QtObject {
    // Icon buttons of the cards.
    readonly property int iconButton: 24
    readonly property int icon: 14

    // Express card.
    readonly property int askedText: Ui.Metrics.fontSize - 1
    readonly property int askedGap: Ui.Metrics.unit
    readonly property int bestText: Ui.Metrics.fontSize + 2
    readonly property int rowSpacing: Ui.Metrics.unit
    readonly property int noteText: Ui.Metrics.fontSize - 1
    readonly property int noteGap: Ui.Metrics.unit / 2
    readonly property int sectionGap: Ui.Metrics.unit * 2.5
    readonly property int failedGap: Ui.Metrics.unit * 2
    readonly property int loadingTitle: Ui.Metrics.fontSize
    readonly property int loadingText: Ui.Metrics.fontSize - 1
    readonly property int loadingInset: Ui.Metrics.unit * 3
    readonly property int loadingHeight: 36
    readonly property int loadingMinSpace: Ui.Metrics.unit * 2
    readonly property int boxRadius: Ui.Metrics.radius
    readonly property int sectionSpacing: Ui.Metrics.unit / 2
    readonly property int dividerGap: Ui.Metrics.unit * 1.5
    readonly property int headingText: Ui.Metrics.fontSize - 2
    readonly property int lineGap: 3
    readonly property int alternativeText: Ui.Metrics.fontSize + 1
    readonly property int chipText: Ui.Metrics.fontSize - 2
    readonly property int chipInset: Ui.Metrics.unit * 1.5
    readonly property int chipHeight: 18
    readonly property int chipRadius: 4
    readonly property int termText: Ui.Metrics.fontSize
    readonly property int termSpacing: 1
    readonly property int glossText: Ui.Metrics.fontSize - 1
    readonly property int tipText: Ui.Metrics.fontSize - 1
    readonly property int tipSpacing: Ui.Metrics.unit * 1.5
    readonly property int tipInsetH: Ui.Metrics.unit * 2.5
    readonly property int tipInsetV: 7
    readonly property int tipIconGap: 1

    // Saved toast.
    readonly property int toastMargin: Ui.Metrics.unit * 4
    readonly property int toastInset: Ui.Metrics.unit * 4.5
    readonly property int toastMaxWidth: 460
    readonly property int toastRowHeight: 36
    readonly property int toastRowSpacing: Ui.Metrics.unit * 3
    readonly property int toastLineRadius: Ui.Metrics.radius * 3
    readonly property int toastPanelRadius: Ui.Metrics.radius * 2
    readonly property int toastMessageText: Ui.Metrics.fontSize + 1
    readonly property int toastButtonText: Ui.Metrics.fontSize - 1
    readonly property int toastPanelWidth: 300
    readonly property int toastPanelTop: Ui.Metrics.unit / 2
    readonly property int toastPanelBottom: Ui.Metrics.unit * 3.5
    readonly property int toastTitleText: Ui.Metrics.fontSize + 1
    readonly property int toastNoteText: Ui.Metrics.fontSize - 1
    readonly property int toastNoteGap: Ui.Metrics.unit
    readonly property int toastListGap: Ui.Metrics.unit * 1.5
    readonly property int toastChoiceHeight: 26
    readonly property int toastListMax: 220
    readonly property int toastChoiceIndent: Ui.Metrics.unit * 5
    readonly property int toastChoiceSpacing: Ui.Metrics.unit * 1.5
    readonly property int toastChoiceText: Ui.Metrics.fontSize - 1
    readonly property int toastTickBox: 14
    readonly property int toastTickRadius: Ui.Metrics.radius / 2
    readonly property int toastErrorGap: Ui.Metrics.unit * 1.5
    readonly property int toastButtonsGap: Ui.Metrics.unit * 2.5
    readonly property int toastButtonSpacing: Ui.Metrics.unit * 2

    // Buttons of the cards.
    readonly property int plainIcon: 12
    readonly property int buttonIcon: 13
    readonly property int labelSpacing: Ui.Metrics.unit

    // Follow-up threads.
    readonly property int followupMaxHeight: 260
    readonly property int followupSpacing: Ui.Metrics.unit
    readonly property int questionText: Ui.Metrics.fontSize - 1
    readonly property int questionInsetH: Ui.Metrics.unit * 2
    readonly property int questionInsetV: Ui.Metrics.unit
    readonly property int questionGapAbove: 8
    readonly property int questionGapBelow: Ui.Metrics.unit / 2
    readonly property int questionLead: Ui.Metrics.unit * 10
    readonly property int handOverSpacing: Ui.Metrics.unit * 1.5
    readonly property int handOverText: Ui.Metrics.fontSize - 2
    readonly property int answerText: Ui.Metrics.fontSize + 1
    readonly property int answerGap: Ui.Metrics.unit / 2
    readonly property int lineCardGap: Ui.Metrics.unit * 1.5
    readonly property int lineCardSpacing: Ui.Metrics.unit * 1.5
    readonly property int lineCardInsetTop: Ui.Metrics.unit * 1.5
    readonly property int lineCardInsetBottom: Ui.Metrics.unit * 1.5
    readonly property int lineCardInsetLeading: Ui.Metrics.unit * 2.5
    readonly property int lineCardInsetTrailing: Ui.Metrics.unit * 1.5
    readonly property int lineTextGap: 1
    readonly property int organizeGap: Ui.Metrics.unit
    readonly property int statusText: Ui.Metrics.fontSize - 1
    readonly property int inputRowGap: Ui.Metrics.unit / 2
    readonly property int inputRowSpacing: Ui.Metrics.unit * 1.5
    readonly property int inputMinHeight: 30
    readonly property int followupInputMax: 80
    readonly property int hintInsetLeading: 9
    readonly property int hintInsetTrailing: Ui.Metrics.unit * 1.5
    readonly property int hintInsetV: 5
    readonly property int sendGapBelow: 1

    // Grammar card.
    readonly property int grammarSpacing: Ui.Metrics.unit * 2
    readonly property int grammarInputMax: 64
    readonly property int grammarResultMax: 190
    readonly property int grammarWhyMax: 200
    readonly property int grammarInputText: Ui.Metrics.fontSize - 1
    readonly property int grammarHintText: Ui.Metrics.fontSize - 1
    readonly property int grammarStateText: Ui.Metrics.fontSize + 1
    readonly property int grammarTextInsetH: 9
    readonly property int grammarTextInsetV: 5
    readonly property int grammarReadOnlyLines: 3
    readonly property int grammarProgressSpacing: Ui.Metrics.unit * 1.5
    readonly property int grammarRowSpacing: Ui.Metrics.unit * 2
    readonly property int grammarActionsGap: Ui.Metrics.unit / 2
}
