import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Cards

// The saved toast: the line that says where the entry was filed, with its change and suggest buttons; in the
// picker and suggestion modes a panel below it with the title, a note, the choices, an error and the buttons. A
// transparent margin around the card leaves room for its shadow.
Item {
    id: root

    required property SavedToastModel toast

    readonly property bool expanded: toast.mode !== SavedToastModel.Line
    readonly property int fullListHeight: CardMetrics.toastChoiceHeight * toast.choices.length
    readonly property int listHeight: Math.min(fullListHeight, CardMetrics.toastListMax)
    // The card takes its ideal width, at most the maximum.
    readonly property real contentWidth: Math.min(CardMetrics.toastMaxWidth - 2 * CardMetrics.toastInset,
                                                  Math.max(Math.ceil(messageRow.implicitWidth) + 1,
                                                           expanded ? CardMetrics.toastPanelWidth : 0))

    implicitWidth: card.width + 2 * CardMetrics.toastMargin
    implicitHeight: card.height + 2 * CardMetrics.toastMargin

    Ui.CardShadow {
        x: card.x - CardMetrics.toastMargin
        y: card.y - CardMetrics.toastMargin
        width: card.width + 2 * CardMetrics.toastMargin
        height: card.height + 2 * CardMetrics.toastMargin
        radius: card.radius
        blur: Ui.Palette.shadow.radius * 2
        offsetX: Ui.Palette.shadow.x
        offsetY: Ui.Palette.shadow.y
        color: Ui.Palette.shadow.color
    }

    Rectangle {
        id: card
        x: CardMetrics.toastMargin
        y: CardMetrics.toastMargin
        width: root.contentWidth + 2 * CardMetrics.toastInset
        height: content.implicitHeight
        radius: root.expanded ? CardMetrics.toastPanelRadius : CardMetrics.toastLineRadius
        color: Ui.Palette.card
        border.width: Ui.Metrics.borderWidth
        border.color: Ui.Palette.border

        ColumnLayout {
            id: content
            x: CardMetrics.toastInset
            width: root.contentWidth
            spacing: 0

            RowLayout {
                id: messageRow
                Layout.fillWidth: true
                Layout.minimumHeight: CardMetrics.toastRowHeight
                spacing: CardMetrics.toastRowSpacing

                Ui.PlainLabel {
                    Layout.fillWidth: true
                    Layout.preferredWidth: implicitWidth
                    text: root.toast.message
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Ui.Palette.text
                    font.family: Ui.Theme.fontFamily
                    font.pixelSize: CardMetrics.toastMessageText
                    font.weight: Font.DemiBold
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                ToastTextButton {
                    text: Ui.L.text("categories.toast.change")
                    enabled: !root.toast.busy
                    onClicked: root.toast.openPicker()
                }
                ToastTextButton {
                    visible: !root.toast.hasCategories
                    text: Ui.L.text("categories.ai.button")
                    enabled: !root.toast.busy
                    onClicked: root.toast.suggest()
                }
            }

            ColumnLayout {
                Layout.preferredWidth: CardMetrics.toastPanelWidth
                Layout.maximumWidth: root.contentWidth
                Layout.topMargin: CardMetrics.toastPanelTop
                Layout.bottomMargin: CardMetrics.toastPanelBottom
                visible: root.expanded
                spacing: 0

                Ui.PlainLabel {
                    Layout.fillWidth: true
                    text: root.toast.panel.panelTitle
                    elide: Text.ElideRight
                    color: Ui.Palette.text
                    font.family: Ui.Theme.fontFamily
                    font.pixelSize: CardMetrics.toastTitleText
                    font.weight: Font.DemiBold
                }
                Ui.PlainLabel {
                    Layout.fillWidth: true
                    Layout.topMargin: CardMetrics.toastNoteGap
                    visible: root.toast.panel.hasPanelNote
                    text: root.toast.panel.panelNote
                    wrapMode: Text.Wrap
                    color: Ui.Palette.textSecondary
                    font.family: Ui.Theme.fontFamily
                    font.pixelSize: CardMetrics.toastNoteText
                }
                ListView {
                    id: list
                    Layout.fillWidth: true
                    Layout.topMargin: CardMetrics.toastListGap
                    Layout.preferredHeight: root.listHeight
                    visible: root.toast.choices.length > 0
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: root.toast.choices
                    ScrollBar.vertical: ScrollBar {
                        policy: root.fullListHeight > CardMetrics.toastListMax ? ScrollBar.AlwaysOn
                                                                               : ScrollBar.AlwaysOff
                    }
                    delegate: T.AbstractButton {
                        id: choiceRow
                        required property var modelData
                        // The delegate's own view of the toast (a delegate reaches outside ids only through this).
                        readonly property SavedToastModel toast: root.toast // qmllint disable unqualified
                        width: ListView.view.width
                        implicitHeight: CardMetrics.toastChoiceHeight
                        leftPadding: CardMetrics.toastChoiceIndent * modelData.indent
                        hoverEnabled: true
                        enabled: !toast.busy
                        opacity: enabled ? 1 : Ui.Metrics.disabledOpacity
                        checkable: false
                        Accessible.role: Accessible.CheckBox
                        Accessible.name: modelData.path
                        Accessible.checkable: true
                        Accessible.checked: modelData.ticked
                        Accessible.selected: modelData.ticked
                        Accessible.onPressAction: if (choiceRow.enabled) choiceRow.clicked()
                        Ui.PlainToolTip {
                            visible: choiceRow.hovered
                            text: choiceRow.modelData.path
                        }
                        onClicked: toast.toggle(modelData.id)

                        background: Rectangle {
                            radius: Ui.Metrics.radiusSmall
                            color: choiceRow.hovered ? Ui.Palette.subtle : "transparent"
                            border.width: choiceRow.visualFocus ? Ui.Metrics.focusWidth : 0
                            border.color: Ui.Palette.focusBorder
                        }
                        contentItem: RowLayout {
                            spacing: CardMetrics.toastChoiceSpacing
                            Rectangle {
                                implicitWidth: CardMetrics.toastTickBox
                                implicitHeight: CardMetrics.toastTickBox
                                radius: CardMetrics.toastTickRadius
                                color: choiceRow.modelData.ticked ? Ui.Palette.accent : "transparent"
                                border.width: choiceRow.modelData.ticked ? 0 : Ui.Metrics.borderWidth
                                border.color: Ui.Palette.textMuted
                                Ui.IconView {
                                    anchors.centerIn: parent
                                    visible: choiceRow.modelData.ticked
                                    icon: "check"
                                    size: Ui.Metrics.iconSmall
                                    color: Ui.Palette.selectedText
                                }
                            }
                            Ui.PlainLabel {
                                Layout.fillWidth: true
                                text: choiceRow.modelData.label
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: Ui.Palette.text
                                font.family: Ui.Theme.fontFamily
                                font.pixelSize: CardMetrics.toastChoiceText
                            }
                        }
                    }
                }
                Ui.PlainLabel {
                    Layout.fillWidth: true
                    Layout.topMargin: CardMetrics.toastErrorGap
                    visible: root.toast.panel.hasError
                    text: root.toast.panel.error
                    wrapMode: Text.Wrap
                    color: Ui.Palette.danger
                    font.family: Ui.Theme.fontFamily
                    font.pixelSize: CardMetrics.toastNoteText
                }
                RowLayout {
                    Layout.topMargin: CardMetrics.toastButtonsGap
                    spacing: CardMetrics.toastButtonSpacing

                    Ui.VanButton {
                        visible: root.toast.panel.showsPrimary
                        kind: Ui.VanButton.Primary
                        size: Ui.VanButton.Small
                        text: root.toast.panel.primaryTitle
                        enabled: root.toast.canConfirm
                        onClicked: root.toast.confirm()
                    }
                    Ui.VanButton {
                        visible: root.toast.mode === SavedToastModel.Suggest
                        kind: Ui.VanButton.Secondary
                        size: Ui.VanButton.Small
                        text: Ui.L.text("categories.ai.chooseMyself")
                        enabled: !root.toast.busy
                        onClicked: root.toast.openPicker()
                    }
                    Ui.VanButton {
                        kind: Ui.VanButton.Secondary
                        size: Ui.VanButton.Small
                        text: Ui.L.text("common.cancel")
                        onClicked: root.toast.backToLine()
                    }
                }
            }
        }
    }
}
