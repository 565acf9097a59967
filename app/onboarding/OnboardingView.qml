import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Onboarding

// The onboarding window's steps over one OnboardingModel: the progress row and the current step. Binds and
// forwards.
FocusScope {
    id: root

    required property OnboardingModel model

    readonly property int step: model.step

    implicitWidth: Ui.Metrics.onboardingWidth
    implicitHeight: column.implicitHeight + 2 * Ui.Metrics.onboardingPadding

    component Heading: Ui.PlainLabel {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        color: Ui.Palette.text
        font.pixelSize: Ui.Metrics.onboardingTitle
        font.weight: Font.Bold
        Accessible.role: Accessible.Heading
    }

    component Body: Ui.PlainLabel {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        color: Ui.Palette.textSecondary
        font.pixelSize: Ui.Metrics.textControl
    }

    component Note: Ui.PlainLabel {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        color: Ui.Palette.textMuted
        font.pixelSize: Ui.Metrics.textSmall
    }

    component SectionLabel: Ui.PlainLabel {
        Layout.fillWidth: true
        Layout.topMargin: Ui.Metrics.onboardingRowPadding
        color: Ui.Palette.textSecondary
        font.pixelSize: Ui.Metrics.textSmall
        font.weight: Font.DemiBold
    }

    // The primary button at the right end of a step; Return presses it.
    component StepButton: RowLayout {
        id: stepButton
        required property string label
        signal activated()
        property alias button: button

        Layout.fillWidth: true
        Layout.topMargin: Ui.Metrics.onboardingRowPadding
        Item { Layout.fillWidth: true }
        Ui.VanButton {
            id: button
            text: stepButton.label
            focus: true
            onClicked: stepButton.activated()
        }
        Shortcut {
            sequences: ["Return", "Enter"]
            enabled: stepButton.visible
            onActivated: stepButton.activated()
        }
    }

    // A permission: its mark, title and note, and the accessory that fixes it.
    component PermissionRow: RowLayout {
        id: row
        required property bool satisfied
        required property string title
        property string note: ""
        default property alias accessory: accessorySlot.data

        Layout.fillWidth: true
        Layout.topMargin: Ui.Metrics.onboardingRowPadding
        Layout.bottomMargin: Ui.Metrics.onboardingRowPadding
        spacing: Ui.Metrics.onboardingRowSpacing
        Accessible.role: Accessible.StaticText
        Accessible.name: title

        Ui.PlainLabel {
            Layout.alignment: Qt.AlignTop
            text: row.satisfied ? "✓" : "✕"
            color: row.satisfied ? Ui.Palette.success : Ui.Palette.danger
            font.pixelSize: Ui.Metrics.textControl
            font.weight: Font.DemiBold
            Accessible.ignored: true
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            spacing: Ui.Metrics.onboardingRowTextSpacing
            Ui.PlainLabel {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: row.title
                color: Ui.Palette.text
                font.pixelSize: Ui.Metrics.textControl
            }
            Note {
                visible: row.note.length > 0
                text: row.note
            }
        }
        RowLayout {
            id: accessorySlot
            Layout.alignment: Qt.AlignTop
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Ui.Palette.window
    }

    ColumnLayout {
        id: column
        x: Ui.Metrics.onboardingPadding
        y: Ui.Metrics.onboardingPadding
        width: root.width - 2 * Ui.Metrics.onboardingPadding
        spacing: Ui.Metrics.onboardingSpacing

        RowLayout {
            Layout.fillWidth: true
            spacing: Ui.Metrics.onboardingProgressSpacing
            Accessible.role: Accessible.ProgressBar
            Accessible.name: root.model.windowTitle
            Repeater {
                model: [OnboardingModel.Language, OnboardingModel.Welcome, OnboardingModel.Permissions,
                    OnboardingModel.Login]
                delegate: Rectangle {
                    required property int modelData
                    // The delegate reaches the current step only through it.
                    readonly property int current: root.step // qmllint disable unqualified
                    Layout.fillWidth: true
                    implicitHeight: Ui.Metrics.onboardingProgressHeight
                    radius: height / 2
                    color: modelData <= current ? Ui.Palette.accent : Ui.Palette.border
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            id: languageStep
            visible: root.step === OnboardingModel.Language
            readonly property string picked: root.model.appLanguage
            function t(key, args) { return picked.length >= 0 ? root.model.pickedText(key, args || {}) : key }
            spacing: Ui.Metrics.onboardingStepSpacing

            RowLayout {
                Layout.fillWidth: true
                spacing: Ui.Metrics.onboardingStepSpacing
                Ui.BrandTile { size: Ui.Metrics.onboardingBrandSize }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Ui.Metrics.onboardingRowTextSpacing
                    Heading { text: languageStep.t("onboarding.language.title") }
                    Body { text: languageStep.t("onboarding.language.subtitle") }
                }
            }
            SectionLabel { text: languageStep.t("onboarding.language.app") }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: card.implicitHeight + 2 * Ui.Metrics.onboardingCardPadding
                radius: Ui.Metrics.radiusCard
                color: Ui.Palette.onboarding.card
                border.width: Ui.Metrics.borderWidth
                border.color: Ui.Palette.onboarding.border
                RowLayout {
                    id: card
                    x: Ui.Metrics.onboardingCardPadding
                    y: Ui.Metrics.onboardingCardPadding
                    width: parent.width - 2 * Ui.Metrics.onboardingCardPadding
                    spacing: Ui.Metrics.onboardingCardSpacing
                    Repeater {
                        model: root.model.languageColumns
                        delegate: ColumnLayout {
                            id: languageColumn
                            required property var modelData
                            Layout.alignment: Qt.AlignTop
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            spacing: Ui.Metrics.onboardingCardRowSpacing
                            Repeater {
                                model: languageColumn.modelData
                                delegate: T.AbstractButton {
                                    id: languageRow
                                    required property var modelData
                                    // The delegate reaches the model only through it.
                                    readonly property OnboardingModel onboarding: root.model // qmllint disable unqualified
                                    readonly property bool selected: modelData.selected
                                    Layout.fillWidth: true
                                    implicitHeight: Math.max(Ui.Metrics.onboardingLanguageRowHeight,
                                                             rowContent.implicitHeight)
                                    focusPolicy: Qt.StrongFocus
                                    Accessible.role: Accessible.RadioButton
                                    Accessible.name: modelData.name
                                    Accessible.checkable: true
                                    Accessible.checked: selected
                                    Accessible.onPressAction: clicked()
                                    Keys.onSpacePressed: clicked()
                                    onClicked: onboarding.chooseAppLanguage(modelData.tag)
                                    background: Rectangle {
                                        radius: Ui.Metrics.radiusControl
                                        color: languageRow.selected ? Ui.Palette.accentSoft : "transparent"
                                        border.width: languageRow.visualFocus ? Ui.Metrics.focusWidth : 0
                                        border.color: Ui.Palette.focusBorder
                                    }
                                    contentItem: Item {}
                                    RowLayout {
                                        id: rowContent
                                        x: Ui.Metrics.onboardingLanguageRowPadding
                                        width: languageRow.width - 2 * Ui.Metrics.onboardingLanguageRowPadding
                                        anchors.verticalCenter: parent.verticalCenter
                                        spacing: Ui.Metrics.spacingSmall
                                        Rectangle {
                                            implicitWidth: Ui.Metrics.onboardingRadio
                                            implicitHeight: Ui.Metrics.onboardingRadio
                                            radius: width / 2
                                            color: "transparent"
                                            border.width: languageRow.selected ? Ui.Metrics.onboardingRadioSelected
                                                                               : Ui.Metrics.onboardingRadioBorder
                                            border.color: languageRow.selected ? Ui.Palette.accent
                                                                               : Ui.Palette.inputBorder
                                        }
                                        Ui.PlainLabel {
                                            Layout.fillWidth: true
                                            elide: Text.ElideRight
                                            text: languageRow.modelData.name
                                            color: Ui.Palette.text
                                            font.pixelSize: Ui.Metrics.textControl
                                            font.weight: languageRow.selected ? Font.DemiBold : Font.Normal
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
            SectionLabel { text: languageStep.t("settings.language.native") }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Ui.Metrics.spacingTiny
                LanguagePicker {
                    Layout.fillWidth: true
                    accessibleName: languageStep.t("settings.language.native")
                    options: root.model.explanationOptions
                    current: root.model.explanationLanguage
                    onPicked: (tag) => root.model.chooseExplanation(tag)
                }
                Note { text: languageStep.t("onboarding.language.ai.hint") }
            }
            StepButton {
                label: languageStep.t("onboarding.language.continue")
                onActivated: root.model.confirmLanguages()
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            visible: root.step === OnboardingModel.Welcome
            spacing: Ui.Metrics.onboardingStepSpacing
            RowLayout {
                Layout.fillWidth: true
                spacing: Ui.Metrics.onboardingStepSpacing
                Ui.BrandTile { size: Ui.Metrics.onboardingBrandSize }
                Heading { text: Ui.L.text("onboarding.welcome.title") }
            }
            Body {
                text: Ui.L.text("onboarding.welcome.body", {hotkey: root.model.screenshotHotkey,
                                                             clipboard: root.model.clipboardHotkey})
            }
            StepButton {
                label: Ui.L.text("onboarding.next")
                onActivated: root.model.next()
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            visible: root.step === OnboardingModel.Permissions
            spacing: Ui.Metrics.onboardingStepSpacing
            Heading { text: Ui.L.text("onboarding.permissions.title") }
            PermissionRow {
                satisfied: root.model.screenRecording
                title: Ui.L.text("settings.permission.screen")
                note: Ui.L.text("onboarding.permission.screen.note")
                Ui.VanButton {
                    visible: !root.model.screenRecording
                    kind: Ui.VanButton.Secondary
                    size: Ui.VanButton.Small
                    text: root.model.askedScreenRecording ? Ui.L.text("action.relaunch")
                                                          : Ui.L.text("onboarding.authorize")
                    onClicked: root.model.askedScreenRecording ? root.model.relaunchForScreenRecording()
                                                               : root.model.authorizeScreenRecording()
                }
            }
            PermissionRow {
                satisfied: root.model.accessibility
                title: Ui.L.text("settings.permission.accessibility")
                note: root.model.accessibilityTurnedOn ? Ui.L.text("onboarding.permission.accessibility.restart")
                                                       : Ui.L.text("onboarding.permission.accessibility.note")
                Ui.VanButton {
                    visible: !root.model.accessibility
                    kind: Ui.VanButton.Secondary
                    size: Ui.VanButton.Small
                    text: Ui.L.text("onboarding.accessibility.enable")
                    onClicked: root.model.enableAccessibility()
                }
            }
            PermissionRow {
                satisfied: root.model.notifications
                title: Ui.L.text("settings.permission.notifications")
                Ui.VanButton {
                    visible: !root.model.notifications
                    kind: Ui.VanButton.Secondary
                    size: Ui.VanButton.Small
                    text: Ui.L.text("onboarding.allow")
                    onClicked: root.model.requestNotifications()
                }
            }
            PermissionRow {
                satisfied: root.model.hotkeysReady
                title: Ui.L.text("settings.hotkeys")
                note: Ui.L.text("onboarding.hotkeys.note", {screenshot: root.model.screenshotHotkey,
                                                             clipboard: root.model.clipboardHotkey})
                Ui.PlainLabel {
                    visible: root.model.hotkeysReady
                    text: Ui.L.text("onboarding.hotkeys.ok")
                    color: Ui.Palette.success
                    font.pixelSize: Ui.Metrics.textSmall
                }
                Ui.VanButton {
                    visible: !root.model.hotkeysReady
                    kind: Ui.VanButton.Secondary
                    size: Ui.VanButton.Small
                    text: Ui.L.text("onboarding.hotkeys.change")
                    onClicked: root.model.showSettings()
                }
            }
            Note { text: Ui.L.text("onboarding.permissions.later") }
            StepButton {
                label: root.model.signedIn ? Ui.L.text("onboarding.done") : Ui.L.text("onboarding.next")
                onActivated: root.model.next()
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            id: loginStep
            visible: root.step === OnboardingModel.Login
            spacing: Ui.Metrics.onboardingLoginSpacing
            // The sign-in pages' model, known to this folder only by its title.
            readonly property var pages: root.model.signIn
            Heading { text: loginStep.pages ? loginStep.pages.title : "" }
            Loader {
                id: pages
                Layout.fillWidth: true
                Layout.leftMargin: -Ui.Metrics.onboardingPadding
                Layout.rightMargin: -Ui.Metrics.onboardingPadding
                active: root.step === OnboardingModel.Login
                focus: true
                Component.onCompleted: {
                    if (root.model.signIn)
                        setSource(root.model.signInView, {model: root.model.signIn, closeOnEscape: false})
                }
            }
        }
    }
}
