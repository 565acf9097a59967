import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Cards as Cards
import Vantrop.Write as Write
import Vantrop.Ask

// The card of one ask entry in a rounded box: its kind tag, then what its phase and card call for (progress, sign-in,
// failure with retry, or the done card: a message, the choice chips, or a body with its actions row and follow-up
// panel). What shows comes from the presenter; the gestures go to `actions`. Binds and forwards.
Rectangle {
    id: card

    required property AskEntry entry
    property AskCardActionsObject actions: null
    // Inputs are live text inputs (false: a still rendering that draws them as plain text).
    property bool liveInput: true
    // Shown inline in the sidebar's feed: change questions open under their changes.
    property bool inline: true
    property Ui.UsageModeState usage: Ui.UsageModeState

    readonly property AskCardPresenter presenter: presenter

    implicitWidth: Math.max(content.implicitWidth + 2 * AskCardMetrics.paddingH, 0)
    implicitHeight: content.implicitHeight + 2 * AskCardMetrics.paddingV
    radius: AskCardMetrics.radius
    color: Ui.Palette.card
    border.width: Ui.Metrics.borderWidth
    border.color: Ui.Palette.border

    AskCardPresenter {
        id: presenter
        entry: card.entry
        usage: card.usage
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
        font.pixelSize: AskCardMetrics.bodyText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    component Note: Ui.PlainLabel {
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Ui.Palette.textMuted
        font.family: Ui.Theme.fontFamily
        font.pixelSize: AskCardMetrics.smallText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    // A borderless text button: the link that shows the hidden ways.
    component LinkButton: Cards.CardPlainButton {
        color: Ui.Palette.accent
        font.pixelSize: AskCardMetrics.smallText
        activeFocusOnTab: true
    }

    ColumnLayout {
        id: content
        x: AskCardMetrics.paddingH
        y: AskCardMetrics.paddingV
        width: parent.width - 2 * AskCardMetrics.paddingH
        spacing: AskCardMetrics.spacing

        // The kind tag.
        Rectangle {
            visible: presenter.showsTag
            implicitWidth: tagLabel.implicitWidth + 2 * AskCardMetrics.kindInsetH
            implicitHeight: tagLabel.implicitHeight + 2 * AskCardMetrics.kindInsetV
            radius: AskCardMetrics.kindRadius
            color: presenter.tagFill !== "" ? Ui.Palette[presenter.tagFill] : "transparent"
            Accessible.role: Accessible.Heading
            Accessible.name: presenter.tagText
            Ui.PlainLabel {
                id: tagLabel
                anchors.centerIn: parent
                text: presenter.tagText
                color: presenter.tagColor !== "" ? Ui.Palette[presenter.tagColor] : Ui.Palette.textSecondary
                font.family: Ui.Theme.fontFamily
                font.pixelSize: AskCardMetrics.tagText
                font.weight: Font.DemiBold
            }
        }

        // Working: the meaning line of a grammar entry.
        Ui.PlainLabel {
            Layout.fillWidth: true
            visible: presenter.workingMeaning !== ""
            text: presenter.workingMeaning
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Ui.Palette.textSecondary
            font.family: Ui.Theme.fontFamily
            font.pixelSize: AskCardMetrics.smallText
        }

        // Routing, working: the progress row.
        Loader {
            Layout.fillWidth: true
            active: presenter.progressText !== ""
            visible: active
            // qmllint disable unqualified
            sourceComponent: RowLayout {
                spacing: AskCardMetrics.progressSpacing
                Ui.Spinner {}
                Ui.PlainLabel {
                    Layout.fillWidth: true
                    text: presenter.progressText
                    color: Ui.Palette.textMuted
                    font.family: Ui.Theme.fontFamily
                    font.pixelSize: AskCardMetrics.bodyText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            // qmllint enable unqualified
        }

        // Sign-in.
        Loader {
            Layout.fillWidth: true
            active: presenter.phase === AskCardPresenter.Phase.NeedLogin
            visible: active
            // qmllint disable unqualified
            sourceComponent: RowLayout {
                Layout.fillWidth: true
                spacing: AskCardMetrics.rowSpacing
                Ui.PlainLabel {
                    Layout.fillWidth: true
                    text: Ui.L.text("ask.signIn")
                    wrapMode: Text.Wrap
                    color: Ui.Palette.textSecondary
                    font.family: Ui.Theme.fontFamily
                    font.pixelSize: AskCardMetrics.bodyText
                }
                Ui.VanButton {
                    Layout.leftMargin: AskCardMetrics.rowMinSpace - AskCardMetrics.rowSpacing
                    kind: Ui.VanButton.Primary
                    size: Ui.VanButton.Small
                    text: Ui.L.text("common.login")
                    onClicked: if (card.actions) card.actions.login(card.entry)
                }
            }
            // qmllint enable unqualified
        }

        // Failure with retry.
        Loader {
            Layout.fillWidth: true
            active: presenter.phase === AskCardPresenter.Phase.Failed
            visible: active
            // qmllint disable unqualified
            sourceComponent: RowLayout {
                Layout.fillWidth: true
                spacing: AskCardMetrics.rowSpacing
                Ui.PlainLabel {
                    Layout.fillWidth: true
                    text: presenter.failureText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Ui.Palette.textSecondary
                    font.family: Ui.Theme.fontFamily
                    font.pixelSize: AskCardMetrics.bodyText
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
                AskChip {
                    text: Ui.L.text("common.retry")
                    iconName: "rotateCw"
                    onClicked: if (card.actions) card.actions.retry(card.entry)
                }
            }
            // qmllint enable unqualified
        }

        // Done: offTopic, needsContext.
        Loader {
            Layout.fillWidth: true
            active: presenter.body === AskCardPresenter.Body.Message
            visible: active
            // qmllint disable unqualified
            sourceComponent: Ui.PlainLabel {
                Layout.fillWidth: true
                text: presenter.messageText
                wrapMode: Text.Wrap
                color: Ui.Palette.textSecondary
                font.family: Ui.Theme.fontFamily
                font.pixelSize: AskCardMetrics.bodyText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            // qmllint enable unqualified
        }

        // Done: the choice chips.
        Loader {
            Layout.fillWidth: true
            active: presenter.body === AskCardPresenter.Body.Choice
            visible: active
            // qmllint disable unqualified
            sourceComponent: Write.WrapLayout {
                Layout.fillWidth: true
                spacing: AskCardMetrics.chipSpacing
                lineSpacing: AskCardMetrics.chipSpacing
                Repeater {
                    model: presenter.choices
                    delegate: AskChip {
                        id: choiceChip
                        required property var modelData
                        // The delegate's own view of the card (a delegate reaches outside ids only through these).
                        readonly property AskEntry cardEntry: card.entry // qmllint disable unqualified
                        readonly property AskCardActionsObject cardActions: card.actions // qmllint disable unqualified
                        text: modelData.caption
                        large: true
                        onClicked: if (cardActions) cardActions.pick(cardEntry, modelData.option)
                    }
                }
            }
            // qmllint enable unqualified
        }

        // Done: the translation body.
        Loader {
            Layout.fillWidth: true
            active: presenter.body === AskCardPresenter.Body.Translation
            visible: active
            // qmllint disable unqualified
            sourceComponent: ColumnLayout {
                spacing: AskCardMetrics.spacing
                RowLayout {
                    Layout.fillWidth: true
                    spacing: AskCardMetrics.lineSpacing
                    Selectable {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        text: presenter.translationBody.translationText
                        Accessible.name: Ui.L.text("bubble.translation.aria")
                        Accessible.description: text
                    }
                    AskSmallButton {
                        Layout.alignment: Qt.AlignTop
                        label: Ui.L.text("action.speak")
                        icon.name: "volume2"
                        onClicked: if (card.actions) card.actions.speak(presenter.translationBody.translationSpeech)
                    }
                    AskSmallButton {
                        Layout.alignment: Qt.AlignTop
                        label: Ui.L.text("common.copy")
                        icon.name: "copy"
                        onClicked: if (card.actions) card.actions.copy(presenter.translationBody.translationText)
                    }
                }
                Note {
                    Layout.fillWidth: true
                    visible: presenter.translationBody.clipNote !== ""
                    text: presenter.translationBody.clipNote
                }
            }
            // qmllint enable unqualified
        }

        // Done: the answer body.
        Selectable {
            Layout.fillWidth: true
            visible: presenter.body === AskCardPresenter.Body.Answer && presenter.answerBody.bestAnswer !== ""
            text: presenter.answerBody.bestAnswer
        }
        AskDetail {
            Layout.fillWidth: true
            visible: presenter.body === AskCardPresenter.Body.Answer && presenter.answerBody.detail !== ""
            text: presenter.answerBody.detail
        }
        ColumnLayout {
            Layout.fillWidth: true
            visible: presenter.body === AskCardPresenter.Body.Answer && presenter.answerBody.ways.length > 0
            spacing: 0
            Repeater {
                model: presenter.answerBody.ways
                delegate: Item {
                    id: wayRow
                    required property var modelData
                    // The delegate's own view of the card (a delegate reaches outside ids only through these).
                    readonly property AskEntry cardEntry: card.entry // qmllint disable unqualified
                    readonly property AskCardActionsObject cardActions: card.actions // qmllint disable unqualified
                    readonly property AskCardPresenter shown: presenter // qmllint disable unqualified
                    Layout.fillWidth: true
                    implicitHeight: wayColumn.implicitHeight + 2 * AskCardMetrics.wayInsetV

                    AskDashedLine {
                        width: parent.width
                        visible: wayRow.modelData.separated
                    }
                    ColumnLayout {
                        id: wayColumn
                        y: AskCardMetrics.wayInsetV
                        width: parent.width
                        spacing: AskCardMetrics.waySpacing
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: AskCardMetrics.lineSpacing
                            AskTag {
                                Layout.alignment: Qt.AlignTop
                                Layout.topMargin: AskCardMetrics.tagGap
                                visible: wayRow.modelData.tag !== ""
                                text: wayRow.modelData.tag
                            }
                            Selectable {
                                Layout.fillWidth: true
                                Layout.alignment: Qt.AlignTop
                                Layout.topMargin: AskCardMetrics.wayTextGap
                                text: wayRow.modelData.english
                                font.weight: Font.DemiBold
                            }
                            AskSmallButton {
                                Layout.alignment: Qt.AlignTop
                                label: Ui.L.text("action.speak")
                                icon.name: "volume2"
                                onClicked: if (wayRow.cardActions) wayRow.cardActions.speak(wayRow.modelData.english)
                            }
                            AskSmallButton {
                                Layout.alignment: Qt.AlignTop
                                label: Ui.L.text("common.copy")
                                icon.name: "copy"
                                onClicked: if (wayRow.cardActions) wayRow.cardActions.copy(wayRow.modelData.english)
                            }
                            AskStar {
                                Layout.alignment: Qt.AlignTop
                                visible: wayRow.shown.learning
                                saved: wayRow.modelData.saved
                                busy: wayRow.modelData.starring
                                onActivated: if (wayRow.cardActions) wayRow.cardActions.starWay(wayRow.cardEntry, wayRow.modelData.english)
                            }
                        }
                        Ui.PlainLabel {
                            Layout.fillWidth: true
                            visible: wayRow.modelData.note !== ""
                            text: wayRow.modelData.note
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Ui.Palette.textSecondary
                            font.family: Ui.Theme.fontFamily
                            font.pixelSize: AskCardMetrics.smallText
                        }
                    }
                }
            }
        }
        Note {
            Layout.fillWidth: true
            visible: presenter.body === AskCardPresenter.Body.Answer && presenter.answerBody.waysNote !== ""
            text: presenter.answerBody.waysNote
        }
        LinkButton {
            visible: presenter.body === AskCardPresenter.Body.Answer && presenter.answerBody.moreWaysText !== ""
            text: presenter.answerBody.moreWaysText
            onClicked: presenter.showAllWays()
        }
        AskTermsRow {
            Layout.fillWidth: true
            Layout.topMargin: AskCardMetrics.termsGap
            visible: presenter.body === AskCardPresenter.Body.Answer && presenter.answerBody.terms.length > 0
            items: presenter.answerBody.terms
            learning: presenter.learning
            onOpen: english => { if (card.actions) card.actions.explainWord(card.entry, english) }
            onStar: english => { if (card.actions) card.actions.starTerm(card.entry, english) }
        }
        AskTip {
            Layout.fillWidth: true
            Layout.topMargin: AskCardMetrics.tipGap
            visible: presenter.body === AskCardPresenter.Body.Answer && presenter.answerBody.answerTip !== ""
            text: presenter.answerBody.answerTip
        }

        // Done: the how-to-say and grammar bodies.
        Loader {
            Layout.fillWidth: true
            active: presenter.body === AskCardPresenter.Body.HowToSay
            visible: active
            sourceComponent: AskExpressBody {
                entry: card.entry // qmllint disable unqualified
                express: card.entry.express // qmllint disable unqualified
                actions: card.actions // qmllint disable unqualified
                presenter: card.presenter // qmllint disable unqualified
            }
        }
        Loader {
            Layout.fillWidth: true
            active: presenter.body === AskCardPresenter.Body.Grammar
            visible: active
            sourceComponent: AskGrammarBody {
                entry: card.entry // qmllint disable unqualified
                grammar: card.entry.grammarCard.grammar // qmllint disable unqualified
                check: card.entry.grammarCard.grammar.check // qmllint disable unqualified
                changes: card.entry.grammarCard.changeAsks // qmllint disable unqualified
                actions: card.actions // qmllint disable unqualified
                presenter: card.presenter // qmllint disable unqualified
                inline: card.inline // qmllint disable unqualified
                liveInput: card.liveInput // qmllint disable unqualified
            }
        }

        // Done: the actions row.
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: AskCardMetrics.actionsGap
            visible: presenter.actionsRow.showsActions
            spacing: AskCardMetrics.actionsSpacing

            Write.WrapLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: AskCardMetrics.chipSpacing
                lineSpacing: AskCardMetrics.chipSpacing

                Repeater {
                    model: presenter.actionsRow.switches
                    delegate: AskChip {
                        id: switchChip
                        required property var modelData
                        // The delegate's own view of the card (a delegate reaches outside ids only through these).
                        readonly property AskEntry cardEntry: card.entry // qmllint disable unqualified
                        readonly property AskCardActionsObject cardActions: card.actions // qmllint disable unqualified
                        text: modelData.caption
                        onClicked: {
                            if (!cardActions)
                                return
                            if (modelData.option === "explain")
                                cardActions.explain(cardEntry)
                            else
                                cardActions.redo(cardEntry, modelData.option)
                        }
                    }
                }
                AskChip {
                    visible: presenter.actionsRow.showsSaveChips
                    text: presenter.actionsRow.saveChip.title
                    kind: presenter.actionsRow.saveChip.kind
                    usable: presenter.actionsRow.saveChip.enabled
                    tip: presenter.actionsRow.saveChip.tip
                    onClicked: if (card.actions) card.actions.saveTranslation(card.entry)
                }
                AskChip {
                    visible: presenter.actionsRow.showsSaveChips
                    text: presenter.actionsRow.quickSaveChip.title
                    kind: presenter.actionsRow.quickSaveChip.kind
                    usable: presenter.actionsRow.quickSaveChip.enabled
                    tip: presenter.actionsRow.quickSaveChip.tip
                    onClicked: if (card.actions) card.actions.quickSave(card.entry)
                }
                // Everything of the card saved.
                Item {
                    visible: presenter.actionsRow.saveAll === AskCardActionsRow.SaveAll.Badge
                    implicitWidth: badgeLabel.implicitWidth + 2 * AskCardMetrics.chipInset
                    implicitHeight: AskCardMetrics.chipHeight
                    Accessible.role: Accessible.StaticText
                    Accessible.name: badgeLabel.text
                    DashedStroke {
                        anchors.fill: parent
                        outline: true
                        radius: AskCardMetrics.chipRadius
                        dash: AskCardMetrics.doneDash
                        gap: AskCardMetrics.doneGap
                        color: Ui.Palette.saved
                    }
                    Ui.PlainLabel {
                        id: badgeLabel
                        anchors.centerIn: parent
                        text: Ui.L.text("ask.savedAll")
                        color: Ui.Palette.saved
                        font.family: Ui.Theme.fontFamily
                        font.pixelSize: AskCardMetrics.chipText
                    }
                }
                AskChip {
                    visible: presenter.actionsRow.saveAll === AskCardActionsRow.SaveAll.Chip
                    text: Ui.L.text("ask.saveAll")
                    kind: "save"
                    usable: presenter.actionsRow.saveAllEnabled
                    tip: Ui.L.text("ask.saveAll.tip")
                    onClicked: if (card.actions) card.actions.saveAll(card.entry)
                }
            }

            // The follow-up toggle.
            T.AbstractButton {
                id: toggle
                Layout.alignment: Qt.AlignTop
                visible: presenter.actionsRow.showsFollowupToggle
                implicitWidth: implicitContentWidth
                implicitHeight: AskCardMetrics.chipHeight
                hoverEnabled: true
                activeFocusOnTab: true
                padding: 0
                text: Ui.L.text("ask.followup")
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: toggle.clicked()
                Keys.onReturnPressed: toggle.clicked()
                Keys.onEnterPressed: toggle.clicked()
                onClicked: if (presenter.toggleFollowup() && card.actions) card.actions.openFollowup(card.entry)

                background: Rectangle {
                    anchors.fill: parent
                    anchors.margins: -Ui.Metrics.focusWidth
                    radius: Ui.Metrics.radiusSmall
                    color: "transparent"
                    border.width: Ui.Metrics.focusWidth
                    border.color: Ui.Palette.focusBorder
                    visible: toggle.visualFocus
                }
                contentItem: Row {
                    spacing: AskCardMetrics.toggleSpacing
                    Ui.PlainLabel {
                        anchors.verticalCenter: parent.verticalCenter
                        text: toggle.text
                        color: Ui.Palette.textMuted
                        font.family: Ui.Theme.fontFamily
                        font.pixelSize: AskCardMetrics.smallText
                    }
                    Ui.IconView {
                        anchors.verticalCenter: parent.verticalCenter
                        icon: presenter.actionsRow.showsFollowupPanel ? "chevronUp" : "chevronDown"
                        size: AskCardMetrics.toggleIcon
                        color: Ui.Palette.textMuted
                    }
                }
            }
        }

        // Done: the follow-up panel.
        Loader {
            Layout.fillWidth: true
            active: presenter.actionsRow.showsFollowupPanel
            visible: active
            sourceComponent: Cards.FollowupView {
                id: followup
                model: card.entry.followup // qmllint disable unqualified
                liveInput: card.liveInput // qmllint disable unqualified
                maxHeight: AskCardMetrics.followupMax
                onSubmitRequested: followup.model.submit()
                onCopyRequested: line => followup.model.copy(line)
                onReplaceRequested: line => followup.model.replace(line)
                onCloseRequested: followup.model.close()
                onCommandReturnRequested: followup.model.commandReturn()
                onOrganizeRequested: followup.model.organize()
                onStandaloneRequested: index => followup.model.standalone(index)
            }
        }
    }
}
