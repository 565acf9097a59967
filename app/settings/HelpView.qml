import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Settings

// The help window: the help text, the support address, the mail and copy buttons, the note and the support page
// link. Binds and forwards.
FocusScope {
    id: root

    required property HelpModel model

    readonly property int contentWidth: Ui.Metrics.helpWidth - 2 * Ui.Metrics.helpPadding
    // The buttons side by side when both labels fit, else one above the other.
    readonly property bool stacked: mailButton.implicitWidth + copyButton.implicitWidth
                                    + Ui.Metrics.helpButtonSpacing > contentWidth

    implicitWidth: Ui.Metrics.helpWidth
    implicitHeight: column.implicitHeight + 2 * Ui.Metrics.helpPadding

    Component.onCompleted: mailButton.forceActiveFocus()

    Shortcut {
        sequences: ["Return", "Enter"]
        onActivated: root.model.mailSupport()
    }
    Shortcut {
        sequence: "Escape"
        onActivated: root.model.close()
    }

    Rectangle {
        anchors.fill: parent
        color: Ui.Palette.window
    }

    ColumnLayout {
        id: column
        x: Ui.Metrics.helpPadding
        y: Ui.Metrics.helpPadding
        width: root.contentWidth
        spacing: 0

        Ui.PlainLabel {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: Ui.L.text("help.body")
            color: Ui.Palette.textSecondary
            font.pixelSize: Ui.Metrics.textControl
        }
        TextEdit {
            textFormat: TextEdit.PlainText
            Layout.fillWidth: true
            Layout.topMargin: Ui.Metrics.helpAddressGap
            readOnly: true
            selectByMouse: true
            text: root.model.supportAddress
            color: Ui.Palette.text
            selectionColor: Ui.Palette.accentSoft
            selectedTextColor: Ui.Palette.text
            font.pixelSize: Ui.Metrics.helpAddressText
            font.weight: Font.DemiBold
            activeFocusOnTab: false
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        GridLayout {
            Layout.fillWidth: true
            Layout.topMargin: Ui.Metrics.helpButtonsGap
            columns: root.stacked ? 1 : 2
            columnSpacing: Ui.Metrics.helpButtonSpacing
            rowSpacing: Ui.Metrics.helpButtonStackSpacing
            Ui.VanButton {
                id: mailButton
                Layout.fillWidth: true
                text: Ui.L.text("help.email")
                onClicked: root.model.mailSupport()
            }
            Ui.VanButton {
                id: copyButton
                Layout.fillWidth: true
                kind: Ui.VanButton.Secondary
                // The wider of the two labels, so the button keeps its size.
                text: root.model.copied ? Ui.L.text("help.copied") : Ui.L.text("help.copy")
                implicitWidth: Math.max(copyMetrics.advanceWidth, copiedMetrics.advanceWidth)
                               + 2 * Ui.Metrics.buttonMediumPadding
                Accessible.name: text
                onClicked: root.model.copyAddress()
                TextMetrics {
                    id: copyMetrics
                    font.pixelSize: Ui.Metrics.buttonMediumText
                    text: Ui.L.text("help.copy")
                }
                TextMetrics {
                    id: copiedMetrics
                    font.pixelSize: Ui.Metrics.buttonMediumText
                    text: Ui.L.text("help.copied")
                }
            }
        }
        Ui.PlainLabel {
            Layout.fillWidth: true
            Layout.topMargin: Ui.Metrics.helpNoteGap
            visible: root.model.hasNote
            wrapMode: Text.Wrap
            text: root.model.note
            color: Ui.Palette.textMuted
            font.pixelSize: Ui.Metrics.textSmall
        }
        T.AbstractButton {
            id: faq
            Layout.topMargin: Ui.Metrics.helpFaqGap
            implicitWidth: faqRow.implicitWidth
            implicitHeight: faqRow.implicitHeight
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Link
            Accessible.name: Ui.L.text("help.faq")
            Accessible.onPressAction: clicked()
            Keys.onSpacePressed: clicked()
            onClicked: root.model.openFAQ()
            contentItem: Item {}
            background: Rectangle {
                color: "transparent"
                radius: Ui.Metrics.radiusSmall
                border.width: faq.visualFocus ? Ui.Metrics.focusWidth : 0
                border.color: Ui.Palette.focusBorder
            }
            RowLayout {
                id: faqRow
                spacing: Ui.Metrics.helpFaqSpacing
                Ui.PlainLabel {
                    text: Ui.L.text("help.faq")
                    color: Ui.Palette.accent
                    font.pixelSize: Ui.Metrics.textControl
                }
                Ui.IconView {
                    icon: "chevronRight"
                    size: Ui.Metrics.iconSmall
                    color: Ui.Palette.accent
                }
            }
        }
    }
}
