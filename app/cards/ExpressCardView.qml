import QtQuick
import QtQuick.Layouts
import Vantrop.Ui as Ui
import Vantrop.Cards

// The express card: the asked line, the best phrasing with speak, copy and save, its note, then the second stage
// (loading, failed, or other ways, key terms and the tip). Shows nothing while the card is empty. Its presses come
// back through the signals.
ColumnLayout {
    id: card

    required property ExpressModel express
    // Shows the save buttons.
    required property bool keepsLibrary

    signal speakRequested(string english)
    signal copyBestRequested()
    signal saveBestRequested()
    // An other way or a key term (its line's id) to the library.
    signal lineSaveRequested(string lineId)

    // The asked line's text: the lead-in, then the question in semibold (outside text escaped).
    readonly property string askedLine: "<font color=\"" + Ui.Palette.textSecondary + "\">"
                                        + escaped(Ui.L.text("express.asked")) + "</font><b>"
                                        + escaped(express.bestAsk) + "</b>"

    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;")
    }

    visible: express.hasBest
    spacing: 0

    component SaveButton: CardIconButton {
        required property bool saved
        label: Ui.L.text("action.saveToLibrary")
        icon.name: saved ? "bookmarkCheck" : "bookmarkPlus"
        iconColor: saved ? Ui.Palette.success : Ui.Palette.textSecondary
        enabled: !saved
    }

    component Heading: Ui.PlainLabel {
        color: Ui.Palette.textMuted
        font.family: Ui.Theme.fontFamily
        font.pixelSize: CardMetrics.headingText
        font.weight: Font.DemiBold
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        Layout.bottomMargin: CardMetrics.dividerGap
        implicitHeight: Ui.Metrics.borderWidth
        color: Ui.Palette.border
    }

    component Selectable: TextEdit {
        readOnly: true
        selectByMouse: true
        activeFocusOnPress: false
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        color: Ui.Palette.text
        selectionColor: Ui.Palette.accentSoft
        selectedTextColor: Ui.Palette.text
        font.family: Ui.Theme.fontFamily
    }

    Text {
        Layout.fillWidth: true
        Layout.bottomMargin: CardMetrics.askedGap
        visible: card.express.bestAsk !== ""
        text: card.askedLine
        textFormat: Text.StyledText // markup: ours, around the question escaped in askedLine
        wrapMode: Text.Wrap
        color: Ui.Palette.text
        font.family: Ui.Theme.fontFamily
        font.pixelSize: CardMetrics.askedText
        Accessible.name: Ui.L.text("express.asked") + card.express.bestAsk
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: CardMetrics.rowSpacing

        Selectable {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            text: card.express.bestText
            font.pixelSize: CardMetrics.bestText
            font.weight: Font.DemiBold
            Accessible.role: Accessible.StaticText
            Accessible.name: Ui.L.text("express.best.aria")
            Accessible.description: text
        }
        CardIconButton {
            Layout.alignment: Qt.AlignTop
            label: Ui.L.text("action.speak")
            icon.name: "volume2"
            onClicked: card.speakRequested(card.express.bestText)
        }
        CardIconButton {
            Layout.alignment: Qt.AlignTop
            label: Ui.L.text("express.copy.aria")
            tip: Ui.L.text("common.copy")
            icon.name: "copy"
            onClicked: card.copyBestRequested()
        }
        SaveButton {
            Layout.alignment: Qt.AlignTop
            visible: card.keepsLibrary
            saved: card.express.bestSaved
            tip: saved ? Ui.L.text("snack.saved") : Ui.L.text("express.save.tip")
            onClicked: card.saveBestRequested()
        }
    }

    Ui.PlainLabel {
        Layout.fillWidth: true
        Layout.topMargin: CardMetrics.noteGap
        visible: card.express.bestNote !== ""
        text: card.express.bestNote
        wrapMode: Text.Wrap
        color: Ui.Palette.textMuted
        font.family: Ui.Theme.fontFamily
        font.pixelSize: CardMetrics.noteText
    }

    // The second stage: loading, failed, or its sections.
    Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: CardMetrics.sectionGap
        visible: card.express.pending
        implicitHeight: Math.max(CardMetrics.loadingHeight, loadingRow.implicitHeight)
        radius: CardMetrics.boxRadius
        color: Ui.Palette.subtle

        RowLayout {
            id: loadingRow
            anchors.fill: parent
            anchors.leftMargin: CardMetrics.loadingInset
            anchors.rightMargin: CardMetrics.loadingInset
            spacing: CardMetrics.loadingMinSpace

            Ui.PlainLabel {
                text: Ui.L.text("express.more.loading")
                color: Ui.Palette.textMuted
                font.family: Ui.Theme.fontFamily
                font.pixelSize: CardMetrics.loadingTitle
                font.weight: Font.DemiBold
            }
            Item {
                Layout.fillWidth: true
            }
            Ui.PlainLabel {
                text: Ui.L.text("state.generating")
                color: Ui.Palette.textMuted
                font.family: Ui.Theme.fontFamily
                font.pixelSize: CardMetrics.loadingText
            }
        }
    }

    Ui.PlainLabel {
        Layout.fillWidth: true
        Layout.topMargin: CardMetrics.failedGap
        visible: !card.express.pending && card.express.failed
        text: Ui.L.text("express.more.failed")
        wrapMode: Text.Wrap
        color: Ui.Palette.textMuted
        font.family: Ui.Theme.fontFamily
        font.pixelSize: CardMetrics.noteText
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.topMargin: CardMetrics.sectionGap
        visible: !card.express.pending && !card.express.failed && card.express.alternatives.length > 0
        spacing: CardMetrics.sectionSpacing

        Divider {}
        Heading {
            text: Ui.L.text("express.alternatives")
        }
        Repeater {
            model: card.express.alternatives
            delegate: ColumnLayout {
                id: alternativeRow
                required property var modelData
                // The delegate's own view of the card (a delegate reaches outside ids only through these).
                readonly property ExpressCardView view: card // qmllint disable unqualified
                readonly property bool keepsLibrary: card.keepsLibrary // qmllint disable unqualified
                Layout.fillWidth: true
                Layout.topMargin: CardMetrics.lineGap
                Layout.bottomMargin: CardMetrics.lineGap
                spacing: CardMetrics.sectionSpacing

                RowLayout {
                    Layout.fillWidth: true
                    spacing: CardMetrics.rowSpacing
                    Selectable {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: CardMetrics.lineGap
                        text: alternativeRow.modelData.english
                        font.pixelSize: CardMetrics.alternativeText
                    }
                    CardIconButton {
                        Layout.alignment: Qt.AlignTop
                        label: Ui.L.text("action.speak")
                        icon.name: "volume2"
                        onClicked: alternativeRow.view.speakRequested(alternativeRow.modelData.english)
                    }
                    SaveButton {
                        Layout.alignment: Qt.AlignTop
                        visible: alternativeRow.keepsLibrary
                        saved: alternativeRow.modelData.saved
                        tip: saved ? Ui.L.text("snack.saved") : Ui.L.text("action.saveToLibrary")
                        onClicked: alternativeRow.view.lineSaveRequested(alternativeRow.modelData.id)
                    }
                }
                Rectangle {
                    visible: alternativeRow.modelData.sub !== ""
                    implicitWidth: chip.implicitWidth + 2 * CardMetrics.chipInset
                    implicitHeight: CardMetrics.chipHeight
                    radius: CardMetrics.chipRadius
                    color: Ui.Palette.subtle
                    border.width: Ui.Metrics.borderWidth
                    border.color: Ui.Palette.border
                    Ui.PlainLabel {
                        id: chip
                        anchors.centerIn: parent
                        text: alternativeRow.modelData.sub
                        color: Ui.Palette.textSecondary
                        font.family: Ui.Theme.fontFamily
                        font.pixelSize: CardMetrics.chipText
                    }
                }
            }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.topMargin: CardMetrics.sectionGap
        visible: !card.express.pending && !card.express.failed && card.express.terms.length > 0
        spacing: CardMetrics.sectionSpacing

        Divider {}
        Heading {
            text: Ui.L.text("express.terms")
        }
        Repeater {
            model: card.express.terms
            delegate: ColumnLayout {
                id: termRow
                required property var modelData
                // The delegate's own view of the card (a delegate reaches outside ids only through these).
                readonly property ExpressCardView view: card // qmllint disable unqualified
                readonly property bool keepsLibrary: card.keepsLibrary // qmllint disable unqualified
                Layout.fillWidth: true
                Layout.topMargin: CardMetrics.lineGap
                Layout.bottomMargin: CardMetrics.lineGap
                spacing: CardMetrics.termSpacing

                RowLayout {
                    Layout.fillWidth: true
                    spacing: CardMetrics.rowSpacing
                    Selectable {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: CardMetrics.lineGap
                        text: termRow.modelData.english
                        wrapMode: TextEdit.NoWrap
                        font.pixelSize: CardMetrics.termText
                        font.weight: Font.DemiBold
                    }
                    SaveButton {
                        Layout.alignment: Qt.AlignTop
                        visible: termRow.keepsLibrary
                        saved: termRow.modelData.saved
                        tip: saved ? Ui.L.text("snack.saved") : Ui.L.text("action.saveToLibrary")
                        onClicked: termRow.view.lineSaveRequested(termRow.modelData.id)
                    }
                }
                Ui.PlainLabel {
                    Layout.fillWidth: true
                    text: termRow.modelData.sub
                    wrapMode: Text.Wrap
                    color: Ui.Palette.textSecondary
                    font.family: Ui.Theme.fontFamily
                    font.pixelSize: CardMetrics.glossText
                }
            }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: CardMetrics.sectionGap
        visible: !card.express.pending && !card.express.failed && card.express.tip !== ""
        implicitHeight: tipRow.implicitHeight + 2 * CardMetrics.tipInsetV
        radius: CardMetrics.boxRadius
        color: Ui.Palette.warningSoft

        RowLayout {
            id: tipRow
            anchors.fill: parent
            anchors.leftMargin: CardMetrics.tipInsetH
            anchors.rightMargin: CardMetrics.tipInsetH
            anchors.topMargin: CardMetrics.tipInsetV
            anchors.bottomMargin: CardMetrics.tipInsetV
            spacing: CardMetrics.tipSpacing

            Ui.IconView {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: CardMetrics.tipIconGap
                icon: "lightbulb"
                size: CardMetrics.icon
                color: Ui.Palette.warning
            }
            Ui.PlainLabel {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                text: card.express.tip
                wrapMode: Text.Wrap
                color: Ui.Palette.text
                font.family: Ui.Theme.fontFamily
                font.pixelSize: CardMetrics.tipText
            }
        }
    }
}
