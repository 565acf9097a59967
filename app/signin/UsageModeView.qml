import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Signin

// Which usage mode to use: a card for work, one for learning. Binds and forwards.
FocusScope {
    id: root

    required property UsageModeModel model

    implicitWidth: Ui.Metrics.usageWidth
    implicitHeight: column.implicitHeight + Ui.Metrics.usagePaddingTop + Ui.Metrics.usagePadding

    Component.onCompleted: workCard.forceActiveFocus()

    component ModeCard: T.AbstractButton {
        id: card
        required property string title
        required property string hint
        required property string label

        Layout.fillWidth: true
        hoverEnabled: true
        implicitHeight: cardColumn.implicitHeight + 2 * Ui.Metrics.usageCardPaddingV
        Accessible.role: Accessible.Button
        Accessible.name: label
        Accessible.onPressAction: clicked()
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()

        contentItem: Item {}
        background: Rectangle {
            radius: Ui.Metrics.radiusControl
            color: card.hovered ? Ui.Palette.subtle : Ui.Palette.window
            border.width: card.visualFocus ? Ui.Metrics.focusWidth : Ui.Metrics.borderWidth
            border.color: card.visualFocus ? Ui.Palette.focusBorder : Ui.Palette.borderStrong
        }

        Column {
            id: cardColumn
            x: Ui.Metrics.usageCardPaddingH
            y: Ui.Metrics.usageCardPaddingV
            width: card.width - 2 * Ui.Metrics.usageCardPaddingH
            spacing: Ui.Metrics.usageCardSpacing
            Ui.PlainLabel {
                width: parent.width
                wrapMode: Text.Wrap
                text: card.title
                color: Ui.Palette.text
                font.pixelSize: Ui.Metrics.textControl
                font.weight: Font.DemiBold
            }
            Ui.PlainLabel {
                width: parent.width
                wrapMode: Text.Wrap
                text: card.hint
                color: Ui.Palette.textSecondary
                font.pixelSize: Ui.Metrics.textSmall
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Ui.Palette.window
    }

    ColumnLayout {
        id: column
        x: Ui.Metrics.usagePadding
        y: Ui.Metrics.usagePaddingTop
        width: root.width - 2 * Ui.Metrics.usagePadding
        spacing: 0

        Ui.PlainLabel {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: Ui.L.text("mode.ask")
            color: Ui.Palette.text
            font.pixelSize: Ui.Metrics.usageTitle
            font.weight: Font.DemiBold
        }
        Ui.PlainLabel {
            Layout.fillWidth: true
            Layout.topMargin: Ui.Metrics.usageHintTop
            Layout.bottomMargin: Ui.Metrics.usageHintBottom
            wrapMode: Text.Wrap
            text: Ui.L.text("usage.hint")
            color: Ui.Palette.textSecondary
            font.pixelSize: Ui.Metrics.textSmall
        }
        ModeCard {
            id: workCard
            title: Ui.L.text("usage.work")
            hint: Ui.L.text("usage.work.hint")
            label: Ui.L.text("usage.work.aria")
            onClicked: root.model.chooseWork()
        }
        ModeCard {
            Layout.topMargin: Ui.Metrics.usageCardGap
            title: Ui.L.text("usage.learn")
            hint: Ui.L.text("usage.learn.hint")
            label: Ui.L.text("usage.learn.aria")
            onClicked: root.model.chooseLearning()
        }
    }
}
