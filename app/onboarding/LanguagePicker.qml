import QtQuick
import QtQuick.Templates as T
import Vantrop.Ui as Ui

// A menu-style picker over a list of {tag, label}; the first entry stands apart, a divider below it. Reports the
// picked tag.
T.ComboBox {
    id: control

    required property var options
    required property string current
    property string accessibleName: ""
    signal picked(string tag)

    model: options
    textRole: "label"
    valueRole: "tag"
    currentIndex: Math.max(0, indexOfValue(current))
    onActivated: (index) => control.picked(control.valueAt(index))

    implicitHeight: Ui.Metrics.fieldHeight
    implicitWidth: 200
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.ComboBox
    Accessible.name: accessibleName
    Accessible.description: displayText

    background: Rectangle {
        radius: Ui.Metrics.radiusSmall
        color: Ui.Palette.inputFill
        border.width: control.visualFocus ? Ui.Metrics.focusWidth : Ui.Metrics.borderWidth
        border.color: control.visualFocus ? Ui.Palette.focusBorder : Ui.Palette.inputBorder
    }
    contentItem: Ui.PlainLabel {
        leftPadding: Ui.Metrics.fieldPadding
        rightPadding: Ui.Metrics.fieldPadding + Ui.Metrics.iconSmall
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        text: control.displayText
        color: Ui.Palette.inputText
        font.pixelSize: Ui.Metrics.textControl
    }
    indicator: Ui.IconView {
        x: control.width - width - Ui.Metrics.fieldPadding
        y: (control.height - height) / 2
        icon: "chevronDown"
        size: Ui.Metrics.iconSmall
        color: Ui.Palette.textSecondary
    }
    delegate: T.ItemDelegate {
        id: entry
        required property var modelData
        required property int index
        // The delegate reaches the picker only through it.
        readonly property T.ComboBox picker: control // qmllint disable unqualified
        width: ListView.view ? ListView.view.width : implicitWidth
        implicitHeight: Ui.Metrics.fieldHeight + (index === 1 ? Ui.Metrics.spacingSmall : 0)
        highlighted: picker.highlightedIndex === index
        Accessible.name: modelData.label
        contentItem: Ui.PlainLabel {
            topPadding: entry.index === 1 ? Ui.Metrics.spacingSmall : 0
            leftPadding: Ui.Metrics.fieldPadding
            verticalAlignment: Text.AlignVCenter
            text: entry.modelData.label
            color: entry.highlighted ? Ui.Palette.button.primaryText : Ui.Palette.text
            font.pixelSize: Ui.Metrics.textControl
            font.weight: entry.picker.currentIndex === entry.index ? Font.DemiBold : Font.Normal
        }
        background: Item {
            Rectangle {
                visible: entry.index === 1
                width: parent.width
                height: Ui.Metrics.borderWidth
                y: Ui.Metrics.spacingSmall / 2
                color: Ui.Palette.border
            }
            Rectangle {
                y: entry.index === 1 ? Ui.Metrics.spacingSmall : 0
                width: parent.width
                height: parent.height - y
                radius: Ui.Metrics.radiusSmall
                color: entry.highlighted ? Ui.Palette.accent : "transparent"
            }
        }
    }
    popup: T.Popup {
        y: control.height
        width: control.width
        implicitHeight: Math.min(contentItem.implicitHeight + 2 * padding, 320)
        padding: Ui.Metrics.spacingTiny
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.delegateModel
            currentIndex: control.highlightedIndex
        }
        background: Rectangle {
            radius: Ui.Metrics.radiusControl
            color: Ui.Palette.floating
            border.width: Ui.Metrics.borderWidth
            border.color: Ui.Palette.floatingBorder
        }
    }
}
