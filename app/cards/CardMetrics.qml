pragma Singleton
import QtQuick

// The sizes, gaps and type sizes of the cards and the saved toast, in logical pixels.
QtObject {
    // Icon buttons of the cards.
    readonly property int iconButton: 24
    readonly property int icon: 14

    // Express card.
    readonly property int askedText: 12
    readonly property int askedGap: 4
    readonly property int bestText: 15
    readonly property int rowSpacing: 4
    readonly property int noteText: 12
    readonly property int noteGap: 2
    readonly property int sectionGap: 10
    readonly property int failedGap: 8
    readonly property int loadingTitle: 13
    readonly property int loadingText: 12
    readonly property int loadingInset: 12
    readonly property int loadingHeight: 36
    readonly property int loadingMinSpace: 8
    readonly property int boxRadius: 6
    readonly property int sectionSpacing: 2
    readonly property int dividerGap: 6
    readonly property int headingText: 11
    readonly property int lineGap: 3
    readonly property int alternativeText: 14
    readonly property int chipText: 11
    readonly property int chipInset: 6
    readonly property int chipHeight: 18
    readonly property int chipRadius: 4
    readonly property int termText: 13
    readonly property int termSpacing: 1
    readonly property int glossText: 12
    readonly property int tipText: 12
    readonly property int tipSpacing: 6
    readonly property int tipInsetH: 10
    readonly property int tipInsetV: 7
    readonly property int tipIconGap: 1

    // Saved toast.
    readonly property int toastMargin: 16
    readonly property int toastInset: 18
    readonly property int toastMaxWidth: 460
    readonly property int toastRowHeight: 36
    readonly property int toastRowSpacing: 12
    readonly property int toastLineRadius: 18
    readonly property int toastPanelRadius: 12
    readonly property int toastMessageText: 14
    readonly property int toastButtonText: 12
    readonly property int toastPanelWidth: 300
    readonly property int toastPanelTop: 2
    readonly property int toastPanelBottom: 14
    readonly property int toastTitleText: 14
    readonly property int toastNoteText: 12
    readonly property int toastNoteGap: 4
    readonly property int toastListGap: 6
    readonly property int toastChoiceHeight: 26
    readonly property int toastListMax: 220
    readonly property int toastChoiceIndent: 20
    readonly property int toastChoiceSpacing: 6
    readonly property int toastChoiceText: 12
    readonly property int toastTickBox: 14
    readonly property int toastTickRadius: 3
    readonly property int toastErrorGap: 6
    readonly property int toastButtonsGap: 10
    readonly property int toastButtonSpacing: 8

    // Buttons of the cards.
    readonly property int plainIcon: 12
    readonly property int buttonIcon: 13
    readonly property int labelSpacing: 4

    // Follow-up threads.
    readonly property int followupMaxHeight: 260
    readonly property int followupSpacing: 4
    readonly property int questionText: 12
    readonly property int questionInsetH: 8
    readonly property int questionInsetV: 4
    readonly property int questionGapAbove: 8
    readonly property int questionGapBelow: 2
    readonly property int questionLead: 40
    readonly property int handOverSpacing: 6
    readonly property int handOverText: 11
    readonly property int answerText: 14
    readonly property int answerGap: 2
    readonly property int lineCardGap: 6
    readonly property int lineCardSpacing: 6
    readonly property int lineCardInsetTop: 6
    readonly property int lineCardInsetBottom: 6
    readonly property int lineCardInsetLeading: 10
    readonly property int lineCardInsetTrailing: 6
    readonly property int lineTextGap: 1
    readonly property int organizeGap: 4
    readonly property int statusText: 12
    readonly property int inputRowGap: 2
    readonly property int inputRowSpacing: 6
    readonly property int inputMinHeight: 30
    readonly property int followupInputMax: 80
    readonly property int hintInsetLeading: 9
    readonly property int hintInsetTrailing: 6
    readonly property int hintInsetV: 5
    readonly property int sendGapBelow: 1

    // Grammar card.
    readonly property int grammarSpacing: 8
    readonly property int grammarInputMax: 64
    readonly property int grammarResultMax: 190
    readonly property int grammarWhyMax: 200
    readonly property int grammarInputText: 12
    readonly property int grammarHintText: 12
    readonly property int grammarStateText: 14
    readonly property int grammarTextInsetH: 9
    readonly property int grammarTextInsetV: 5
    readonly property int grammarReadOnlyLines: 3
    readonly property int grammarProgressSpacing: 6
    readonly property int grammarRowSpacing: 8
    readonly property int grammarActionsGap: 2
}
