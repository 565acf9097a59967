import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Cards as Cards
import Vantrop.Ask as Ask
import Vantrop.Bubble

// The bubble's working area: the tab switch with the language chip or the gesture hint and, on the grammar tab, the
// writing scene; on the translate tab the editable text, the translation or its state, the result actions and the
// notes; on the grammar tab the grammar card; the follow-up questions under either. A quick-translate bubble on the
// translate tab shows only the text and the answer. Binds and forwards.
Column {
    id: root

    required property CaptureViewModel viewModel
    required property bubbleMetrics metrics
    // This copy edits the text and the follow-up question in place.
    property bool liveInput: true

    readonly property int state: viewModel.state
    readonly property bool onGrammar: viewModel.tab === Bubble.Grammar
    readonly property bool quickTranslate: viewModel.quick && !onGrammar
    // A quick bubble shows its newest question's card in place of the translation area.
    readonly property bool showsAsk: quickTranslate && viewModel.asks.lastAsk !== null
    // The writing scenes in their order, each with the key of its name.
    readonly property var scenes: [{scene: "general", key: "scene.general"}, {scene: "email", key: "scene.email"},
                                   {scene: "chat", key: "scene.chat"}, {scene: "social", key: "scene.social"},
                                   {scene: "doc", key: "scene.doc"}]
    readonly property string sceneName: {
        const scene = viewModel.grammar.scene
        const entry = scenes.find(s => s.scene === scene)
        return entry ? Ui.L.text(entry.key) : scene
    }
    readonly property bool showsGesture: !quickTranslate && !onGrammar && directionLabel === ""
    readonly property bool gestureBeside: gestureProbe.lineCount <= WorkViewMetrics.gestureLinesBeside
    // The scene list under the top row is open (view state only).
    property bool choosingScene: false
    // Follows the text, and a switch of the interface language through Ui.L.language.
    readonly property string directionLabel: Ui.L.language.length < 0 ? ""
        : root.onGrammar ? DirectionLabel.ofGrammar(viewModel.text, viewModel.grammar.hasResult,
                                                    viewModel.grammar.check.isEnglish,
                                                    viewModel.grammar.check.language)
        : DirectionLabel.of(viewModel.text, viewModel.derived.isNativeInput)

    // Takes the keyboard focus into the text, as a new bubble waiting for typed text does.
    function focusInput() {
        input.takeFocus()
    }

    spacing: Ui.Metrics.bubbleSpacing

    // A bubble that starts waiting for typed text has the keyboard focus in its text.
    function takeStartFocus() {
        if (root.state === Bubble.Input && !root.onGrammar)
            focusInput()
    }

    Component.onCompleted: takeStartFocus()
    onOnGrammarChanged: choosingScene = false

    component Note: Ui.PlainLabel {
        width: parent.width
        wrapMode: Text.Wrap
        color: Ui.Palette.textMuted
        font.family: Ui.Theme.fontFamily
        font.pixelSize: Ui.Metrics.bubbleNoteText
    }

    component TabButton: T.AbstractButton {
        id: tabButton
        required property bool selected
        required property string accessibleName
        property string iconName: ""
        property string tip: ""
        implicitWidth: Math.max(WorkViewMetrics.tabMinWidth, implicitContentWidth + leftPadding + rightPadding)
        implicitHeight: WorkViewMetrics.tabMinHeight
        leftPadding: WorkViewMetrics.tabPaddingH
        rightPadding: WorkViewMetrics.tabPaddingH
        hoverEnabled: true
        font.family: Ui.Theme.fontFamily
        font.pixelSize: Ui.Metrics.bubbleNoteText
        font.weight: selected ? Font.DemiBold : Font.Medium
        Accessible.role: Accessible.PageTab
        Accessible.name: accessibleName
        Accessible.description: tip
        Accessible.selectable: true
        Accessible.selected: selected
        Accessible.onPressAction: tabButton.clicked()
        Keys.onReturnPressed: tabButton.clicked()
        Keys.onEnterPressed: tabButton.clicked()
        ToolTip.visible: hovered && tip !== ""
        ToolTip.delay: Ui.Metrics.tooltipDelay
        ToolTip.text: tip
        background: Rectangle {
            radius: Ui.Metrics.radiusSmall
            color: tabButton.selected ? Ui.Palette.tab.selected : "transparent"
            border.width: tabButton.visualFocus ? Ui.Metrics.focusWidth : 0
            border.color: Ui.Palette.focusBorder
        }
        contentItem: Row {
            spacing: Ui.Metrics.bubbleLabelSpacing
            Ui.IconView {
                visible: tabButton.iconName !== ""
                anchors.verticalCenter: parent.verticalCenter
                icon: tabButton.iconName
                size: WorkViewMetrics.tabIcon
                color: tabButton.selected ? Ui.Palette.tab.selectedText : Ui.Palette.tab.text
            }
            Ui.PlainLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: tabButton.text
                font: tabButton.font
                color: tabButton.selected ? Ui.Palette.tab.selectedText : Ui.Palette.tab.text
            }
        }
    }

    // The top row: the tab switch, the language chip or the gesture hint, the scene on the grammar tab.
    Item {
        visible: !root.quickTranslate
        width: root.width
        implicitHeight: topRow.implicitHeight

        Row {
            id: topRow
            width: parent.width
            spacing: Ui.Metrics.bubbleRowSpacing

            Rectangle {
                id: track
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: tabs.implicitWidth + 2 * WorkViewMetrics.tabTrackPadding
                implicitHeight: tabs.implicitHeight + 2 * WorkViewMetrics.tabTrackPadding
                radius: Ui.Metrics.radiusControl
                color: Ui.Palette.tab.bar
                Row {
                    id: tabs
                    anchors.centerIn: parent
                    spacing: WorkViewMetrics.tabSpacing
                    TabButton {
                        selected: !root.onGrammar
                        onClicked: root.viewModel.gestures.selectTab(Bubble.Translate)
                        text: Ui.L.text("bubble.tab.translate.short")
                        tip: Ui.L.text("bubble.tab.translate.tip")
                        accessibleName: Ui.L.text("tab.translate")
                    }
                    TabButton {
                        selected: root.onGrammar
                        onClicked: root.viewModel.gestures.selectTab(Bubble.Grammar)
                        text: Ui.L.text("tab.grammar")
                        iconName: "spellCheck"
                        tip: Ui.L.text("bubble.tab.grammar.tip")
                        accessibleName: Ui.L.text("tab.grammar.full")
                    }
                }
            }

        // The language of a native-language text, named on an accent chip.
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.directionLabel !== ""
            implicitWidth: chip.width + 2 * Ui.Metrics.bubbleChipPaddingH
            implicitHeight: chip.height + 2 * Ui.Metrics.bubbleChipPaddingV
            radius: Ui.Metrics.radiusSmall
            color: Ui.Palette.accentSoft
            Ui.PlainLabel {
                id: chip
                anchors.centerIn: parent
                // A long name wraps within the room the tab switch leaves.
                width: Math.min(implicitWidth,
                                Math.max(0, topRow.width - track.width - topRow.spacing - 2 * Ui.Metrics.bubbleChipPaddingH))
                wrapMode: Text.Wrap
                text: root.directionLabel
                color: Ui.Palette.accent
                font.family: Ui.Theme.fontFamily
                font.pixelSize: Ui.Metrics.bubbleNoteText
                font.weight: Font.DemiBold
            }
        }


            Ui.PlainLabel {
                anchors.verticalCenter: parent.verticalCenter
                width: gestureProbe.width
                visible: root.showsGesture && root.gestureBeside
                text: gestureProbe.text
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: Ui.Palette.textMuted
                font: gestureProbe.font
            }
        }

        // The gesture hint as it would wrap beside the tab switch, never shown: it goes there while it takes a few
        // lines at most, else onto lines of its own under the row.
        Ui.PlainLabel {
            id: gestureProbe
            visible: false
            width: Math.max(0, topRow.width - track.width - topRow.spacing)
            text: Ui.L.text("bubble.grammar.gesture")
            wrapMode: Text.Wrap
            font.family: Ui.Theme.fontFamily
            font.pixelSize: Ui.Metrics.bubbleNoteText
        }

        // The writing scene, at the trailing end on the grammar tab.
        Cards.CardPlainButton {
            id: sceneButton
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: root.onGrammar
            text: Ui.L.text("check.scene.label", {scene: root.sceneName})
            iconName: root.choosingScene ? "chevronUp" : "chevronDown"
            font.pixelSize: Ui.Metrics.bubbleNoteText
            Accessible.name: Ui.L.text("check.scene")
            Accessible.description: text
            ToolTip.visible: hovered
            ToolTip.delay: Ui.Metrics.tooltipDelay
            ToolTip.text: Ui.L.text("check.scene.tip")
            onClicked: root.choosingScene = !root.choosingScene
        }
    }

    Note {
        visible: root.showsGesture && !root.gestureBeside
        text: gestureProbe.text
    }

    // The scenes to choose from, one toggle each, the current one on.
    Flow {
        visible: root.onGrammar && root.choosingScene
        width: root.width
        spacing: WorkViewMetrics.sceneSpacing
        Repeater {
            model: root.scenes
            delegate: T.AbstractButton {
                id: sceneItem
                required property var modelData
                // The delegate's own view of the capture (a delegate reaches outside ids only through it).
                readonly property CaptureViewModel capture: root.viewModel // qmllint disable unqualified
                readonly property bool current: capture.grammar.scene === modelData.scene
                text: Ui.L.text(modelData.key)
                checkable: false
                leftPadding: WorkViewMetrics.sceneInsetH
                rightPadding: WorkViewMetrics.sceneInsetH
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                font.family: Ui.Theme.fontFamily
                font.pixelSize: Ui.Metrics.bubbleNoteText
                font.weight: current ? Font.DemiBold : Font.Medium
                implicitHeight: WorkViewMetrics.tabMinHeight
                Accessible.role: Accessible.CheckBox
                Accessible.name: text
                Accessible.checkable: true
                Accessible.checked: current
                Accessible.onPressAction: sceneItem.clicked()
                Keys.onReturnPressed: sceneItem.clicked()
                Keys.onEnterPressed: sceneItem.clicked()
                onClicked: {
                    if (!current)
                        capture.gestures.setScene(modelData.scene)
                    root.choosingScene = false // qmllint disable unqualified
                }
                background: Rectangle {
                    radius: Ui.Metrics.radiusSmall
                    color: sceneItem.current ? Ui.Palette.accentSoft : Ui.Palette.subtle
                    border.width: sceneItem.visualFocus ? Ui.Metrics.focusWidth : Ui.Metrics.borderWidth
                    border.color: sceneItem.visualFocus ? Ui.Palette.focusBorder
                                                        : (sceneItem.current ? Ui.Palette.accentBorder
                                                                             : Ui.Palette.border)
                }
                contentItem: Ui.PlainLabel {
                    text: sceneItem.text
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: sceneItem.current ? Ui.Palette.accent : Ui.Palette.textSecondary
                    font: sceneItem.font
                }
            }
        }
    }

    Cards.GrammarView {
        visible: root.onGrammar
        width: root.width
        grammar: root.viewModel.grammar
        text: root.viewModel.text
        liveInput: root.liveInput
        keepsLibrary: root.viewModel.saving.keepsLibrary
        targetAvailable: root.viewModel.followup.current.canReplace
        nativeInput: root.viewModel.derived.isNativeInput
        canAsk: root.viewModel.grammarGestures.canAskAboutChanges
        inputMax: root.metrics.grammarInputMax
        resultMax: root.metrics.grammarResultMax
        whyMax: root.metrics.whyMax
        onTextEdited: text => root.viewModel.text = text
        onRun: root.viewModel.grammarGestures.grammarRun()
        onRetry: root.viewModel.grammarGestures.grammarRetry()
        onLogin: root.viewModel.grammarGestures.grammarLogin()
        onSetMode: mode => root.viewModel.grammarGestures.grammarSetMode(mode)
        onCopyBack: root.viewModel.grammarGestures.grammarCopyBack()
        onReplace: root.viewModel.grammarGestures.grammarReplace()
        onExplain: root.viewModel.grammarGestures.grammarExplain()
        onClose: root.viewModel.grammarGestures.grammarClose()
        onAsk: change => root.viewModel.grammarGestures.grammarAsk(change)
        onKeep: changes => root.viewModel.grammarGestures.grammarKeep(changes)
        onSaveSentence: group => root.viewModel.grammarGestures.grammarSaveSentence(group)
        onAskSentence: changes => root.viewModel.grammarGestures.grammarAskSentence(changes)
        onMarksToggled: grammar.showMarks = !grammar.showMarks
    }

    // The translate tab.
    Column {
        visible: !root.onGrammar
        width: root.width
        spacing: root.spacing

        BubbleInput {
            id: input
            width: root.width
            text: root.viewModel.text
            maxLines: root.metrics.sourceLines
            placeholder: root.viewModel.quick ? Ui.L.text("ask.input.placeholder") : Ui.L.text("bubble.input.placeholder")
            accessibleName: Ui.L.text("bubble.input.aria")
            onEdited: text => {
                root.viewModel.text = text
                root.viewModel.gestures.edited()
            }
            onSubmitted: root.viewModel.gestures.translate()
        }

        Loader {
            active: root.showsAsk
            visible: active
            width: root.width
            sourceComponent: Ask.AskEntryView {
                width: root.width // qmllint disable unqualified
                entry: root.viewModel.asks.lastAsk // qmllint disable unqualified
                actions: root.viewModel.asks.askActions // qmllint disable unqualified
                liveInput: root.liveInput // qmllint disable unqualified
                compact: true
            }
        }

        // The translation area, by state.
        Note {
            visible: root.state === Bubble.Input && root.viewModel.normalizedText !== "" && !root.viewModel.quick
            text: root.viewModel.derived.isNativeInput ? Ui.L.text("bubble.inputHint.express")
                                           : Ui.L.text("bubble.inputHint.translate")
        }

        Row {
            visible: !root.showsAsk && root.state === Bubble.Translating
            spacing: Ui.Metrics.bubbleProgressSpacing
            Ui.Spinner {
                anchors.verticalCenter: parent.verticalCenter
            }
            Ui.PlainLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: Ui.L.text("state.translating")
                color: Ui.Palette.textMuted
                font.family: Ui.Theme.fontFamily
                font.pixelSize: Ui.Metrics.bubbleText
            }
        }

        Cards.ExpressCardView {
            visible: !root.showsAsk && root.state === Bubble.Translated && root.viewModel.answer.isExpress && express.hasBest
            width: root.width
            express: root.viewModel.express
            keepsLibrary: root.viewModel.saving.keepsLibrary
            onSpeakRequested: english => express.speak(english)
            onCopyBestRequested: express.copyBest()
            onSaveBestRequested: express.saveBest()
            onLineSaveRequested: lineId => express.save(lineId)
        }

        Item {
            visible: !root.showsAsk && root.state === Bubble.Translated && !root.viewModel.answer.isExpress
            width: root.width
            height: Math.min(translation.implicitHeight, root.metrics.translationMaxHeight)

            Flickable {
                id: translationScroll
                anchors.fill: parent
                contentWidth: width
                contentHeight: translation.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                interactive: contentHeight > height

                TextEdit {
                    id: translation
                    textFormat: TextEdit.PlainText
                    width: translationScroll.width
                    readOnly: true
                    selectByMouse: true
                    activeFocusOnTab: true
                    wrapMode: TextEdit.Wrap
                    text: root.viewModel.answer.translation
                    color: Ui.Palette.textSecondary
                    selectionColor: Ui.Palette.accent
                    selectedTextColor: Ui.Palette.selectedText
                    font.family: Ui.Theme.fontFamily
                    font.pixelSize: Ui.Metrics.bubbleText
                    // A text that can be read and selected, not edited.
                    Accessible.role: Accessible.EditableText
                    Accessible.readOnly: true
                    Accessible.name: Ui.L.text("bubble.translation.aria")
                }

                T.ScrollIndicator.vertical: T.ScrollIndicator {
                    id: indicator
                    contentItem: Rectangle {
                        implicitWidth: Ui.Metrics.borderWidth * 3
                        radius: width / 2
                        color: Ui.Palette.borderStrong
                        visible: indicator.size < 1
                    }
                    active: true
                }
            }

            // The keyboard focus ring of the selectable translation.
            Rectangle {
                anchors.fill: parent
                anchors.margins: -Ui.Metrics.focusWidth - 1
                radius: Ui.Metrics.radiusSmall
                color: "transparent"
                border.width: Ui.Metrics.focusWidth
                border.color: Ui.Palette.focusBorder
                visible: translation.activeFocus
            }
        }

        // Under a translation into English: the way to the grammar check of the user's own English.
        Row {
            visible: !root.showsAsk && root.state === Bubble.Translated && !root.viewModel.answer.isExpress
                     && root.viewModel.answer.showToGrammar
            spacing: WorkViewMetrics.toGrammarSpacing
            Text {
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: Ui.L.text("express.toGrammar")
                color: Ui.Palette.textMuted
                font.family: Ui.Theme.fontFamily
                font.pixelSize: Ui.Metrics.bubbleNoteText
            }
            Cards.CardPlainButton {
                anchors.verticalCenter: parent.verticalCenter
                text: Ui.L.text("express.toGrammar.link")
                color: Ui.Palette.accent
                font.pixelSize: Ui.Metrics.bubbleNoteText
                onClicked: root.viewModel.gestures.selectTab(Bubble.Grammar)
            }
        }

        Row {
            visible: !root.showsAsk && root.state === Bubble.Failed
            spacing: Ui.Metrics.bubbleRowSpacing
            Ui.PlainLabel {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, root.width - retry.width - parent.spacing)
                wrapMode: Text.Wrap
                text: root.viewModel.answer.error !== "" ? root.viewModel.answer.error : Ui.L.text("bubble.translateFailed")
                color: Ui.Palette.error
                font.family: Ui.Theme.fontFamily
                font.pixelSize: Ui.Metrics.bubbleText
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
            Cards.CardPlainButton {
                id: retry
                anchors.verticalCenter: parent.verticalCenter
                text: Ui.L.text("common.retry")
                iconName: "rotateCw"
                onClicked: root.viewModel.gestures.retry()
            }
        }

        Row {
            visible: !root.showsAsk && root.state === Bubble.NeedLogin
            spacing: Ui.Metrics.bubbleRowSpacing
            Ui.PlainLabel {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, root.width - login.width - parent.spacing)
                wrapMode: Text.Wrap
                text: Ui.L.text("bubble.loginToTranslate")
                color: Ui.Palette.textMuted
                font.family: Ui.Theme.fontFamily
                font.pixelSize: Ui.Metrics.bubbleText
            }
            Ui.VanButton {
                id: login
                anchors.verticalCenter: parent.verticalCenter
                size: Ui.VanButton.Small
                text: Ui.L.text("common.login")
                onClicked: root.viewModel.gestures.login()
            }
        }

        // The result actions: the explanation first; they wrap when their texts are long.
        Flow {
            width: root.width
            visible: !root.viewModel.quick && root.viewModel.derived.showsResultActions
            spacing: Ui.Metrics.bubbleRowSpacing
            Cards.CardTipButton {
                kind: Ui.VanButton.Primary
                text: Ui.L.text("tab.explain")
                tip: Ui.L.text("bubble.analyze.tip")
                onClicked: root.viewModel.gestures.expand()
            }
            Cards.CardTipButton {
                id: saveButton
                visible: root.viewModel.derived.canSave
                usable: root.viewModel.derived.saveEnabled
                text: Ui.L.text("action.saveToLibrary")
                tip: root.viewModel.derived.saveTip
                onClicked: root.viewModel.gestures.save()
            }
            Cards.CardTipButton {
                id: copyEnglishButton
                visible: root.viewModel.derived.canCopyEnglish
                text: Ui.L.text("bubble.copyEnglish")
                tip: Ui.L.text("bubble.copyEnglish.tip")
                onClicked: root.viewModel.gestures.copyEnglish()
            }
            Cards.CardTipButton {
                id: quickSaveButton
                visible: root.viewModel.saving.keepsLibrary && !root.viewModel.derived.isNativeInput
                usable: root.viewModel.derived.quickSaveEnabled
                text: Ui.L.text("action.quickSave")
                tip: root.viewModel.derived.quickSaveTip
                onClicked: root.viewModel.gestures.quickSave()
            }
        }

        // The notes.
        Note {
            visible: !root.viewModel.quick && root.viewModel.derived.canSave && root.viewModel.saving.signedIn && !root.viewModel.derived.saveEnabled
                     && !root.viewModel.saving.isSaving
            text: Ui.L.text("bubble.tooLong")
        }
        Note {
            visible: !root.viewModel.quick && root.viewModel.derived.showsTruncated
            text: root.viewModel.derived.truncatedNote
        }
    }

    Cards.FollowupView {
        width: root.width
        model: root.viewModel.followup
        liveInput: root.liveInput
        maxHeight: root.metrics.followupMax
        onSubmitRequested: root.viewModel.followup.submit()
        onCopyRequested: line => root.viewModel.followup.copy(line)
        onReplaceRequested: line => root.viewModel.followup.replace(line)
        onCloseRequested: root.viewModel.followup.close()
        onCommandReturnRequested: root.viewModel.followup.commandReturn()
        onOrganizeRequested: root.viewModel.followup.organize()
        onStandaloneRequested: index => root.viewModel.followup.standalone(index)
    }
}
