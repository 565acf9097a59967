import QtQuick
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Cards as Cards
import Vantrop.Bubble

// The bubble's working area on the translate tab: the language chip, the editable text, the translation or its
// state, the result actions and the notes. A quick-translate bubble shows only the text and the answer. Binds and
// forwards.
Column {
    id: root

    required property CaptureViewModel viewModel
    required property bubbleMetrics metrics

    readonly property int state: viewModel.state
    // Follows the text, and a switch of the interface language through Ui.L.language.
    readonly property string directionLabel: Ui.L.language.length >= 0
                                             ? DirectionLabel.of(viewModel.text, viewModel.isNativeInput) : ""

    // Takes the keyboard focus into the text, as a new bubble waiting for typed text does.
    function focusInput() {
        input.takeFocus()
    }

    spacing: Ui.Metrics.bubbleSpacing

    Component.onCompleted: if (root.state === Bubble.Input) focusInput()

    component Note: Text {
        width: parent.width
        wrapMode: Text.Wrap
        color: Ui.Palette.textMuted
        font.family: Ui.Theme.fontFamily
        font.pixelSize: Ui.Metrics.bubbleNoteText
    }

    // The language of a native-language text, named on an accent chip.
    Rectangle {
        visible: !root.viewModel.quick && root.directionLabel !== ""
        implicitWidth: chip.implicitWidth + 2 * Ui.Metrics.bubbleChipPaddingH
        implicitHeight: chip.implicitHeight + 2 * Ui.Metrics.bubbleChipPaddingV
        radius: Ui.Metrics.radiusSmall
        color: Ui.Palette.accentSoft
        Text {
            id: chip
            anchors.centerIn: parent
            text: root.directionLabel
            color: Ui.Palette.accent
            font.family: Ui.Theme.fontFamily
            font.pixelSize: Ui.Metrics.bubbleNoteText
            font.weight: Font.DemiBold
        }
    }

    BubbleInput {
        id: input
        width: root.width
        text: root.viewModel.text
        maxLines: root.metrics.sourceLines
        placeholder: root.viewModel.quick ? Ui.L.text("ask.input.placeholder") : Ui.L.text("bubble.input.placeholder")
        accessibleName: Ui.L.text("bubble.input.aria")
        onEdited: text => {
            root.viewModel.text = text
            root.viewModel.edited()
        }
        onSubmitted: root.viewModel.translate()
    }

    // The translation area, by state.
    Note {
        visible: root.state === Bubble.Input && root.viewModel.normalizedText !== "" && !root.viewModel.quick
        text: root.viewModel.isNativeInput ? Ui.L.text("bubble.inputHint.express")
                                       : Ui.L.text("bubble.inputHint.translate")
    }

    Row {
        visible: root.state === Bubble.Translating
        spacing: Ui.Metrics.bubbleProgressSpacing
        Ui.Spinner {
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: Ui.L.text("state.translating")
            color: Ui.Palette.textMuted
            font.family: Ui.Theme.fontFamily
            font.pixelSize: Ui.Metrics.bubbleText
        }
    }

    Cards.ExpressCardView {
        visible: root.state === Bubble.Translated && root.viewModel.isExpress && express.hasBest
        width: root.width
        express: root.viewModel.express
        keepsLibrary: root.viewModel.keepsLibrary
    }

    Item {
        visible: root.state === Bubble.Translated && !root.viewModel.isExpress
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
                width: translationScroll.width
                readOnly: true
                selectByMouse: true
                activeFocusOnTab: true
                wrapMode: TextEdit.Wrap
                text: root.viewModel.translation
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

    Row {
        visible: root.state === Bubble.Failed
        spacing: Ui.Metrics.bubbleRowSpacing
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, root.width - retry.width - parent.spacing)
            wrapMode: Text.Wrap
            text: root.viewModel.error !== "" ? root.viewModel.error : Ui.L.text("bubble.translateFailed")
            color: Ui.Palette.error
            font.family: Ui.Theme.fontFamily
            font.pixelSize: Ui.Metrics.bubbleText
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        PlainButton {
            id: retry
            anchors.verticalCenter: parent.verticalCenter
            text: Ui.L.text("common.retry")
            iconName: "rotateCw"
            onClicked: root.viewModel.retry()
        }
    }

    Row {
        visible: root.state === Bubble.NeedLogin
        spacing: Ui.Metrics.bubbleRowSpacing
        Text {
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
            onClicked: root.viewModel.login()
        }
    }

    // The result actions.
    Row {
        visible: !root.viewModel.quick && root.viewModel.showsResultActions
                 && (saveButton.visible || copyEnglishButton.visible || quickSaveButton.visible)
        spacing: Ui.Metrics.bubbleRowSpacing
        TipButton {
            id: saveButton
            visible: root.viewModel.canSave
            usable: root.viewModel.saveEnabled
            text: Ui.L.text("action.saveToLibrary")
            tip: root.viewModel.saveTip
            onClicked: root.viewModel.save()
        }
        TipButton {
            id: copyEnglishButton
            visible: root.viewModel.canCopyEnglish
            text: Ui.L.text("bubble.copyEnglish")
            tip: Ui.L.text("bubble.copyEnglish.tip")
            onClicked: root.viewModel.copyEnglish()
        }
        TipButton {
            id: quickSaveButton
            visible: root.viewModel.keepsLibrary && !root.viewModel.isNativeInput
            usable: root.viewModel.quickSaveEnabled
            text: Ui.L.text("action.quickSave")
            tip: root.viewModel.quickSaveTip
            onClicked: root.viewModel.quickSave()
        }
    }

    // The notes.
    Note {
        visible: !root.viewModel.quick && root.viewModel.canSave && !root.viewModel.saveEnabled && !root.viewModel.isSaving
        text: Ui.L.text("bubble.tooLong")
    }
    Note {
        visible: !root.viewModel.quick && root.viewModel.showsTruncated
        text: root.viewModel.truncatedNote
    }
}
