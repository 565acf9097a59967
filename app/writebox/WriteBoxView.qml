import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantrop.Ui as Ui
import Vantrop.Write as Write
import Vantrop.Cards as Cards
import Vantrop.Ask as Ask
import Vantrop.Writebox

// The writing box's content, in two forms: the panel (title, target chip, scene menu, input, status, change list,
// key hints and the write-back buttons) and the compact card of the auto pop-up (no input; explain, quick save, copy
// and replace). Binds and forwards: every gesture goes to `actions`.
Rectangle {
    id: root

    required property WriteBoxModel model
    required property WriteBoxActions actions
    property bool card: false

    readonly property Write.WriteResultModel check: root.model.check
    readonly property int phase: root.model.phase
    readonly property bool hasTarget: root.model.target !== ""
    readonly property bool normalPhase: phase === WriteBoxModel.Idle || phase === WriteBoxModel.Loading
                                        || phase === WriteBoxModel.Result
    // The shown result belongs to the current text and mode and has a text to hand on.
    readonly property bool ready: root.model.resultIsCurrent && root.check.hasResult
    readonly property bool showsUpdating: root.model.requesting && root.check.hasResult
    // The input's text field (panel form), null in the card.
    readonly property WriteInput input: inputLoader.item as WriteInput
    readonly property Item inputField: input ? input.field : null

    // Puts the keyboard focus into the input (panel form).
    function focusInput() {
        if (root.input)
            root.input.takeFocus()
    }

    implicitWidth: WriteBoxMetrics.width
    implicitHeight: column.implicitHeight + 2 * WriteBoxMetrics.padding
    width: implicitWidth
    color: Ui.Palette.floating
    radius: Ui.Metrics.radiusCard
    border.width: Ui.Metrics.borderWidth
    border.color: Ui.Palette.floatingBorder

    Accessible.role: Accessible.Dialog
    Accessible.name: Ui.L.text("writeBox.aria")

    ColumnLayout {
        id: column
        x: WriteBoxMetrics.padding
        y: WriteBoxMetrics.padding
        width: root.width - 2 * WriteBoxMetrics.padding
        spacing: 0

        // Header, panel form.
        RowLayout {
            visible: !root.card
            Layout.fillWidth: true
            Layout.preferredHeight: WriteBoxMetrics.panelHeaderHeight
            spacing: WriteBoxMetrics.headerSpacing
            Ui.BrandTile {
                size: WriteBoxMetrics.brandTile
            }
            Ui.PlainLabel {
                text: Ui.L.text("writeBox.title")
                color: Ui.Palette.text
                font.family: Ui.Theme.fontFamily
                font.pixelSize: WriteBoxMetrics.titleText
                font.weight: Font.DemiBold
            }
            // The target's chip gives way first when the header's texts are long (its text elides).
            Rectangle {
                id: chip
                implicitWidth: chipText.implicitWidth + 2 * WriteBoxMetrics.chipInset
                implicitHeight: WriteBoxMetrics.chipHeight
                Layout.preferredWidth: implicitWidth
                Layout.maximumWidth: implicitWidth
                Layout.minimumWidth: 2 * WriteBoxMetrics.chipInset
                Layout.fillWidth: true
                radius: WriteBoxMetrics.chipRadius
                color: Ui.Palette.subtle
                Accessible.role: Accessible.StaticText
                Accessible.name: chipText.text
                Accessible.description: chipHover.tip
                ToolTip.visible: chipHover.hovered
                ToolTip.delay: Ui.Metrics.tooltipDelay
                ToolTip.text: chipHover.tip
                Ui.PlainLabel {
                    id: chipText
                    anchors.fill: parent
                    anchors.leftMargin: WriteBoxMetrics.chipInset
                    anchors.rightMargin: WriteBoxMetrics.chipInset
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    text: root.hasTarget ? Ui.L.text("writeBox.target", {"app": root.model.target})
                                         : Ui.L.text("writeBox.target.copy")
                    color: Ui.Palette.textSecondary
                    font.family: Ui.Theme.fontFamily
                    font.pixelSize: WriteBoxMetrics.chipText
                    font.weight: Font.Medium
                }
                HoverHandler {
                    id: chipHover
                    readonly property string tip: root.hasTarget
                                                  ? Ui.L.text("writeBox.target.tip", {"app": root.model.target})
                                                  : Ui.L.text("writeBox.target.copy.tip")
                }
            }
            Item {
                Layout.fillWidth: true
            }
            Ask.AskSceneMenu {
                label: root.model.choices.sceneLabel
                scenes: root.model.choices.scenes
                onChoose: scene => root.actions.doSetScene(scene)
            }
        }

        // Header, card form.
        RowLayout {
            visible: root.card
            Layout.fillWidth: true
            Layout.preferredHeight: WriteBoxMetrics.cardHeaderHeight
            spacing: WriteBoxMetrics.headerSpacing
            Ui.BrandTile {
                size: WriteBoxMetrics.brandTile
            }
            Ui.PlainLabel {
                text: "Vantrop"
                color: Ui.Palette.text
                font.family: Ui.Theme.fontFamily
                font.pixelSize: WriteBoxMetrics.titleText
                font.weight: Font.DemiBold
            }
            Item {
                Layout.fillWidth: true
            }
            Ui.IconButton {
                label: Ui.L.text("writeBox.auto.expand")
                icon.name: "maximize2"
                onClicked: root.actions.doExpand()
            }
            Ui.IconButton {
                label: Ui.L.text("writeBox.auto.close.tip")
                icon.name: "x"
                onClicked: root.actions.doClose()
            }
        }

        // Input, panel form: the input with its halo, the placeholder over it while the text is empty.
        Item {
            visible: !root.card
            Layout.fillWidth: true
            Layout.topMargin: WriteBoxMetrics.inputGap + WriteBoxMetrics.halo
            Layout.leftMargin: WriteBoxMetrics.halo
            Layout.rightMargin: WriteBoxMetrics.halo
            implicitHeight: root.model.inputHeight

            Rectangle {
                anchors.fill: parent
                anchors.margins: -WriteBoxMetrics.halo
                radius: WriteBoxMetrics.haloRadius
                color: Ui.Palette.accentSoft
            }
            Rectangle {
                anchors.fill: parent
                radius: WriteBoxMetrics.inputRadius
                color: Ui.Palette.card
                border.width: Ui.Metrics.borderWidth
                border.color: Ui.Palette.accent
            }
            Loader {
                id: inputLoader
                anchors.fill: parent
                active: !root.card
                sourceComponent: WriteInput {
                    model: root.model // qmllint disable unqualified
                    onSubmitted: root.actions.doSubmit() // qmllint disable unqualified
                    onEscaped: root.actions.doClose() // qmllint disable unqualified
                }
            }
            Ui.PlainLabel {
                visible: root.model.text === ""
                x: WriteBoxMetrics.placeholderInsetLeading
                y: WriteBoxMetrics.placeholderInsetTop
                width: parent.width - x
                elide: Text.ElideRight
                text: Ui.L.text("writeBox.input.placeholder")
                color: Ui.Palette.textMuted
                font.family: Ui.Theme.fontFamily
                font.pixelSize: WriteBoxMetrics.inputText
            }
        }

        // Status area.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: root.card ? WriteBoxMetrics.statusGapCard
                                        : WriteBoxMetrics.statusGapPanel - WriteBoxMetrics.halo
            spacing: WriteBoxMetrics.statusSpacing

            RowLayout {
                visible: root.model.languageBadge !== "" || root.showsUpdating
                spacing: WriteBoxMetrics.statusSpacing
                Rectangle {
                    visible: root.model.languageBadge !== ""
                    implicitWidth: badge.implicitWidth + 2 * WriteBoxMetrics.badgeInsetH
                    implicitHeight: badge.implicitHeight + 2 * WriteBoxMetrics.badgeInsetV
                    radius: WriteBoxMetrics.badgeRadius
                    color: Ui.Palette.accentSoft
                    Ui.PlainLabel {
                        id: badge
                        anchors.centerIn: parent
                        text: root.model.languageBadge
                        color: Ui.Palette.accent
                        font.family: Ui.Theme.fontFamily
                        font.pixelSize: WriteBoxMetrics.badgeText
                        font.weight: Font.DemiBold
                    }
                }
                Row {
                    visible: root.showsUpdating
                    spacing: WriteBoxMetrics.updatingSpacing
                    Ui.Spinner {
                        anchors.verticalCenter: parent.verticalCenter
                        scale: WriteBoxMetrics.updatingSpinner
                    }
                    Ui.PlainLabel {
                        anchors.verticalCenter: parent.verticalCenter
                        text: Ui.L.text("writeBox.updating")
                        color: Ui.Palette.textMuted
                        font.family: Ui.Theme.fontFamily
                        font.pixelSize: WriteBoxMetrics.noteText
                    }
                }
            }

            Ui.PlainLabel {
                visible: root.phase === WriteBoxModel.Idle
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: root.model.composing ? Ui.L.text("writeBox.composing") : Ui.L.text("writeBox.idle")
                color: Ui.Palette.textMuted
                font.family: Ui.Theme.fontFamily
                font.pixelSize: WriteBoxMetrics.stateText
            }

            Column {
                visible: root.phase === WriteBoxModel.Loading
                Layout.fillWidth: true
                topPadding: WriteBoxMetrics.skeletonInset
                bottomPadding: WriteBoxMetrics.skeletonInset
                spacing: WriteBoxMetrics.skeletonSpacing
                Accessible.role: Accessible.ProgressBar
                Accessible.name: Ui.L.text("writeBox.working")
                Rectangle {
                    width: parent.width
                    height: WriteBoxMetrics.skeletonBar
                    radius: WriteBoxMetrics.skeletonRadius
                    color: Ui.Palette.subtle
                }
                Rectangle {
                    width: Math.min(WriteBoxMetrics.skeletonShortBar, parent.width)
                    height: WriteBoxMetrics.skeletonBar
                    radius: WriteBoxMetrics.skeletonRadius
                    color: Ui.Palette.subtle
                }
            }

            ColumnLayout {
                visible: root.phase === WriteBoxModel.Result && root.check.hasResult
                Layout.fillWidth: true
                spacing: WriteBoxMetrics.chipsGap
                Write.WriteResultView {
                    Layout.fillWidth: true
                    check: root.check
                    faded: !root.model.resultIsCurrent
                    showMarks: true
                    cleanHint: Ui.L.text("writeBox.clean.hint")
                    showsMeaning: true
                    savesSentence: false
                }
                Write.WriteModeChips {
                    Layout.fillWidth: true
                    foreign: root.model.scriptMix === 2
                    selected: root.model.choices.mode
                    onChoose: mode => root.actions.doSetMode(mode)
                }
            }

            WriteBoxMessage {
                visible: root.phase === WriteBoxModel.Failed
                Layout.fillWidth: true
                iconName: "triangleAlert"
                text: Ui.L.text("writeBox.failed", {"error": root.model.failMessage})
                buttonText: Ui.L.text("common.retry")
                onPressed: root.actions.doRetry()
            }
            WriteBoxMessage {
                visible: root.phase === WriteBoxModel.Offline
                Layout.fillWidth: true
                text: Ui.L.text("writeBox.offline")
                buttonText: Ui.L.text("common.retry")
                onPressed: root.actions.doRetry()
            }
            WriteBoxMessage {
                visible: root.phase === WriteBoxModel.NeedLogin
                Layout.fillWidth: true
                text: Ui.L.text("writeBox.login")
                strong: true
                buttonText: Ui.L.text("common.login")
                primary: true
                onPressed: root.actions.doLogin()
            }
        }

        // Change list.
        Write.WriteWhyView {
            visible: root.phase === WriteBoxModel.Result && root.check.visibleChanges.length > 0
            Layout.fillWidth: true
            check: root.check
            maxHeight: WriteBoxMetrics.whyMaxHeight
            scrolls: true
            asks: false
            keeps: root.model.saving.keepsLibrary
            stars: root.model.saving.keepsLibrary && root.model.saving.signedIn
            asksSentences: false
            savesSentences: false
            onKeep: changes => root.actions.doKeep(changes)
            onStar: change => root.actions.doStar(change)
            onWhyToggled: check.whyPanel.setWhyOpen(!check.whyPanel.whyOpen)
            onUndoToggled: change => check.toggleUndo(change)
        }

        // Bottom bar, panel form: the hint and the buttons on one line when they fit, else the buttons below at the
        // end.
        GridLayout {
            id: panelBar
            visible: !root.card
            readonly property bool fits: (root.model.pendingSubmit ? pending.implicitWidth : panelHint.implicitWidth)
                                         + WriteBoxMetrics.bottomFlexMin + panelButtons.implicitWidth <= column.width
            Layout.fillWidth: true
            Layout.topMargin: WriteBoxMetrics.bottomGap
            columns: fits ? 2 : 1
            columnSpacing: WriteBoxMetrics.bottomSpacing + WriteBoxMetrics.bottomFlexMin
            rowSpacing: WriteBoxMetrics.cardSpacing

            Row {
                id: pending
                visible: root.model.pendingSubmit
                Layout.fillWidth: true
                spacing: WriteBoxMetrics.pendingSpacing
                Ui.Spinner {
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - x
                    wrapMode: Text.Wrap
                    textFormat: Text.StyledText // markup: ours, around our own texts escaped
                    text: "<b><font color=\"" + Ui.Palette.accent + "\">"
                          + root.escaped(root.hasTarget ? Ui.L.text("writeBox.pending.fill")
                                                        : Ui.L.text("writeBox.pending.copy"))
                          + "</font></b>&nbsp;&nbsp;<font color=\"" + Ui.Palette.textMuted + "\" size=\"2\">"
                          + root.escaped(Ui.L.text("writeBox.pending.cancel")) + "</font>"
                    color: Ui.Palette.text
                    font.family: Ui.Theme.fontFamily
                    font.pixelSize: WriteBoxMetrics.stateText
                }
            }
            WriteBoxHint {
                id: panelHint
                visible: !root.model.pendingSubmit
                Layout.fillWidth: true
                pieces: root.model.hintItems(root.hasTarget ? Ui.L.text("writeBox.hint.fill")
                                                            : Ui.L.text("writeBox.hint.copy"))
            }
            Row {
                id: panelButtons
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                spacing: WriteBoxMetrics.bottomSpacing
                Cards.CardTipButton {
                    visible: root.normalPhase && root.hasTarget
                    text: Ui.L.text("writeBox.copy")
                    iconName: "copy"
                    tip: Ui.L.text("writeBox.copy.tip")
                    usable: root.ready
                    onClicked: root.actions.doCopy()
                }
                Cards.CardTipButton {
                    visible: root.normalPhase
                    kind: Ui.VanButton.Primary
                    text: root.hasTarget ? Ui.L.text("writeBox.fill") + " \u21B5" : Ui.L.text("writeBox.copy")
                    usable: root.model.hasText && !root.model.pendingSubmit
                    onClicked: root.actions.doSubmit()
                }
                Cards.CardTipButton {
                    visible: !root.normalPhase
                    text: root.hasTarget ? Ui.L.text("writeBox.fillOriginal") : Ui.L.text("writeBox.copyOriginal")
                    usable: root.model.hasText
                    onClicked: root.actions.doCopyOriginal()
                }
            }
        }

        // Bottom bar, card form: hints and buttons on one line when they fit, else the buttons below at the end.
        GridLayout {
            id: cardBar
            visible: root.card
            readonly property bool fits: cardHint.implicitWidth + WriteBoxMetrics.bottomFlexMin
                                         + cardButtons.naturalWidth <= column.width
            Layout.fillWidth: true
            Layout.topMargin: WriteBoxMetrics.bottomGap
            columns: fits ? 2 : 1
            columnSpacing: WriteBoxMetrics.cardSpacing
            rowSpacing: WriteBoxMetrics.cardSpacing
            WriteBoxHint {
                id: cardHint
                Layout.fillWidth: true
                pieces: root.model.hintItems(Ui.L.text("writeBox.auto.hint"))
            }
            // On a line of their own the buttons wrap when their texts are long.
            Flow {
                id: cardButtons
                readonly property real naturalWidth: {
                    let sum = 0
                    let shown = 0
                    for (let i = 0; i < children.length; ++i) {
                        const child = children[i]
                        if (child.visible) {
                            sum += child.implicitWidth
                            ++shown
                        }
                    }
                    return sum + Math.max(0, shown - 1) * spacing
                }
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                Layout.preferredWidth: Math.min(naturalWidth, column.width)
                spacing: WriteBoxMetrics.cardSpacing
                Cards.CardTipButton {
                    visible: root.model.saving.keepsLibrary
                    text: Ui.L.text("tab.explain")
                    tip: Ui.L.text("writeBox.auto.analyze.tip")
                    usable: root.ready
                    onClicked: root.actions.doAnalyze()
                }
                Cards.CardTipButton {
                    visible: root.model.saving.keepsLibrary
                    text: root.model.saving.quickSaved ? Ui.L.text("writeBox.auto.quickSaved")
                                                : Ui.L.text("action.quickSave")
                    tip: Ui.L.text("writeBox.auto.quickSave.tip")
                    usable: root.ready && !root.model.saving.quickSaved && root.model.saving.signedIn
                    onClicked: root.actions.doQuickSave()
                }
                Cards.CardTipButton {
                    text: Ui.L.text("writeBox.copy")
                    iconName: "copy"
                    tip: Ui.L.text("writeBox.copy.tip")
                    usable: root.ready
                    onClicked: root.actions.doCopy()
                }
                Cards.CardTipButton {
                    kind: Ui.VanButton.Primary
                    text: Ui.L.text("writeBox.auto.replace")
                    usable: root.ready
                    onClicked: root.actions.doSubmit()
                }
            }
        }
    }

    // The text for a styled text, its markup characters escaped.
    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }
}
