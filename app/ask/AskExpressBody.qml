import QtQuick
import QtQuick.Layouts
import Vantrop.Ui as Ui
import Vantrop.Cards as Cards
import Vantrop.Ask

// The body of a how-to-say card: the best phrasing with speak, copy and its star, its note, then the second stage
// (generating, failed, or the other ways, the key terms and the tip). Empty until the best phrasing is there.
ColumnLayout {
    id: body

    required property AskEntry entry
    required property Cards.ExpressModel express
    required property AskCardActionsObject actions
    // The card's presenter: the learning mode, the stage and the key terms.
    required property AskCardPresenter presenter

    visible: express.hasBest
    spacing: AskCardMetrics.expressSpacing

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
        Accessible.role: Accessible.StaticText
    }

    component Note: Ui.PlainLabel {
        Layout.fillWidth: true
        Layout.topMargin: AskCardMetrics.expressPendingGap
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Ui.Palette.textMuted
        font.family: Ui.Theme.fontFamily
        font.pixelSize: AskCardMetrics.smallText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: AskCardMetrics.lineSpacing
        Selectable {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            text: body.express.bestText
            font.pixelSize: AskCardMetrics.bestText
            font.weight: Font.DemiBold
            Accessible.name: Ui.L.text("express.best.aria")
            Accessible.description: text
        }
        AskSmallButton {
            Layout.alignment: Qt.AlignTop
            label: Ui.L.text("action.speak")
            icon.name: "volume2"
            onClicked: if (body.actions) body.actions.speak(body.express.bestText)
        }
        AskSmallButton {
            Layout.alignment: Qt.AlignTop
            label: Ui.L.text("common.copy")
            icon.name: "copy"
            onClicked: if (body.actions) body.actions.copy(body.express.bestText)
        }
        AskStar {
            Layout.alignment: Qt.AlignTop
            visible: body.presenter.learning
            saved: body.express.bestSaved
            busy: body.entry.saves.starring && body.entry.saves.isStarring("best")
            onActivated: if (body.actions) body.actions.starBest(body.entry)
        }
    }

    Ui.PlainLabel {
        Layout.fillWidth: true
        visible: body.express.bestNote !== ""
        text: body.express.bestNote
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Ui.Palette.textSecondary
        font.family: Ui.Theme.fontFamily
        font.pixelSize: AskCardMetrics.smallText
    }

    Note {
        visible: body.presenter.expressStage === AskCardPresenter.ExpressStage.Pending
        text: Ui.L.text("state.generating")
    }
    Note {
        visible: body.presenter.expressStage === AskCardPresenter.ExpressStage.Failed
        text: Ui.L.text("express.more.failed")
    }

    Repeater {
        model: body.presenter.expressStage === AskCardPresenter.ExpressStage.Lines ? body.express.alternatives : []
        delegate: Item {
            id: line
            required property var modelData
            // The delegate's own view of the body (a delegate reaches outside ids only through these).
            readonly property AskEntry cardEntry: body.entry // qmllint disable unqualified
            readonly property AskCardActionsObject cardActions: body.actions // qmllint disable unqualified
            readonly property bool learning: body.presenter.learning // qmllint disable unqualified
            Layout.fillWidth: true
            implicitHeight: lineRow.implicitHeight + 2 * AskCardMetrics.lineSpacing

            AskDashedLine {
                width: parent.width
            }
            RowLayout {
                id: lineRow
                y: AskCardMetrics.lineSpacing
                width: parent.width
                spacing: AskCardMetrics.lineSpacing
                AskTag {
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: AskCardMetrics.tagGap
                    visible: line.modelData.sub !== ""
                    text: line.modelData.sub
                }
                Selectable {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: AskCardMetrics.wayTextGap
                    text: line.modelData.english
                    font.pixelSize: AskCardMetrics.bodyText
                    Accessible.name: text
                }
                AskSmallButton {
                    Layout.alignment: Qt.AlignTop
                    label: Ui.L.text("action.speak")
                    icon.name: "volume2"
                    onClicked: if (line.cardActions) line.cardActions.speak(line.modelData.english)
                }
                AskStar {
                    Layout.alignment: Qt.AlignTop
                    visible: line.learning
                    saved: line.modelData.saved
                    busy: line.cardEntry.saves.starring && line.cardEntry.saves.isStarring(line.modelData.id)
                    onActivated: if (line.cardActions) line.cardActions.starLine(line.cardEntry, line.modelData.id)
                }
            }
        }
    }

    AskTermsRow {
        Layout.fillWidth: true
        Layout.topMargin: AskCardMetrics.termsGap
        visible: body.presenter.expressStage === AskCardPresenter.ExpressStage.Lines && body.presenter.expressTerms.length > 0
        items: body.presenter.expressTerms
        learning: body.presenter.learning
        onOpen: english => { if (body.actions) body.actions.explainWord(body.entry, english) }
        onStar: english => {
            const id = body.presenter.expressTermId(english)
            if (id !== "" && body.actions)
                body.actions.starLine(body.entry, id)
        }
    }

    AskTip {
        Layout.fillWidth: true
        Layout.topMargin: AskCardMetrics.tipGap
        visible: body.presenter.expressStage === AskCardPresenter.ExpressStage.Lines && body.express.tip !== ""
        text: body.express.tip
    }
}
