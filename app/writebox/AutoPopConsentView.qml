import QtQuick
import QtQuick.Layouts
import Vantrop.Ui as Ui
import Vantrop.Writebox

// The auto pop-up's consent: what is read and sent, how it is read, and the two answers. "Turn on" has the focus
// first, so Return takes it; Return takes whichever button has the focus, Escape declines. Binds and forwards.
FocusScope {
    id: root

    required property AutoPopConsent consent

    focus: true
    implicitWidth: Math.max(Ui.Metrics.signOutWidth, buttons.implicitWidth + 2 * Ui.Metrics.signOutPaddingH)
    implicitHeight: column.implicitHeight + 2 * Ui.Metrics.signOutPaddingV

    Shortcut {
        sequence: "Escape"
        onActivated: root.consent.decline()
    }

    Rectangle {
        anchors.fill: parent
        color: Ui.Palette.window
    }

    ColumnLayout {
        id: column
        x: Ui.Metrics.signOutPaddingH
        y: Ui.Metrics.signOutPaddingV
        width: root.width - 2 * Ui.Metrics.signOutPaddingH
        spacing: 0

        Ui.PlainLabel {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: Ui.L.text("writeBox.auto.title")
            color: Ui.Palette.text
            font.family: Ui.Theme.fontFamily
            font.pixelSize: Ui.Metrics.signOutTitle
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Ui.PlainLabel {
            Layout.fillWidth: true
            Layout.topMargin: Ui.Metrics.signOutTextGap
            wrapMode: Text.Wrap
            text: Ui.L.text("writeBox.auto.consent")
            color: Ui.Palette.textSecondary
            font.family: Ui.Theme.fontFamily
            font.pixelSize: Ui.Metrics.textControl
        }
        Ui.PlainLabel {
            Layout.fillWidth: true
            Layout.topMargin: Ui.Metrics.signOutTextGap
            wrapMode: Text.Wrap
            text: Ui.L.text("writeBox.auto.consent.accessibility")
            color: Ui.Palette.textSecondary
            font.family: Ui.Theme.fontFamily
            font.pixelSize: Ui.Metrics.textControl
        }

        RowLayout {
            id: buttons
            Layout.fillWidth: true
            Layout.topMargin: Ui.Metrics.signOutButtonsGap
            spacing: Ui.Metrics.signOutButtonSpacing

            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: Ui.Metrics.signOutMinSpace
            }
            Ui.VanButton {
                kind: Ui.VanButton.Secondary
                size: Ui.VanButton.Small
                text: Ui.L.text("common.cancel")
                onClicked: root.consent.decline()
            }
            Ui.VanButton {
                focus: true
                size: Ui.VanButton.Small
                text: Ui.L.text("writeBox.auto.consent.agree")
                onClicked: root.consent.agree()
            }
        }
    }
}
