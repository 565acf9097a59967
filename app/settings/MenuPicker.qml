import QtQuick
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Settings

// A picker in menu style: a button with the current value's label that opens the list of values, the current one
// checked. Choosing another reports it through `chosen`.
T.AbstractButton {
    id: control

    // The name assistive technologies read (the row's title).
    required property string label
    // Rows in order, each with its value and its label under these names.
    required property var options
    property string valueRole: "value"
    property string labelRole: "label"
    required property var current

    signal chosen(var value)

    readonly property string currentLabel: {
        for (let i = 0; i < options.length; ++i) {
            if (options[i][valueRole] === current)
                return options[i][labelRole]
        }
        return String(current)
    }

    implicitWidth: Math.min(SettingsMetrics.pickerMaxWidth,
                            Math.max(SettingsMetrics.pickerMinWidth, implicitContentWidth + leftPadding + rightPadding))
    implicitHeight: SettingsMetrics.pickerHeight
    leftPadding: SettingsMetrics.pickerInset
    rightPadding: SettingsMetrics.pickerInset
    topPadding: 0
    bottomPadding: 0
    activeFocusOnTab: true
    opacity: enabled ? 1 : Ui.Metrics.disabledOpacity
    text: currentLabel

    Accessible.role: Accessible.ComboBox
    Accessible.name: label
    Accessible.description: currentLabel
    Accessible.onPressAction: if (control.enabled) control.clicked()
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
    Keys.onSpacePressed: control.clicked()
    onClicked: menu.open()

    background: Rectangle {
        radius: Ui.Metrics.radiusSmall
        color: Ui.Palette.inputFill
        border.width: control.visualFocus ? Ui.Metrics.focusWidth : Ui.Metrics.borderWidth
        border.color: control.visualFocus ? Ui.Palette.focusBorder : Ui.Palette.inputBorder
    }
    // The whole label's width; the picker's width limit elides it.
    TextMetrics {
        id: captionMetrics
        font.family: Ui.Theme.fontFamily
        font.pixelSize: SettingsMetrics.smallText
        text: control.text
    }

    contentItem: Item {
        implicitWidth: Math.ceil(captionMetrics.advanceWidth) + SettingsMetrics.chipLabelSpacing
                       + SettingsMetrics.chipIcon
        implicitHeight: captionMetrics.height
        Ui.PlainLabel {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, parent.width - SettingsMetrics.chipIcon - SettingsMetrics.chipLabelSpacing)
            text: control.text
            elide: Text.ElideRight
            color: Ui.Palette.text
            font: captionMetrics.font
        }
        Ui.IconView {
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            icon: "chevronDown"
            size: SettingsMetrics.chipIcon
            color: Ui.Palette.textSecondary
        }
    }

    T.Popup {
        id: menu
        y: control.height + Ui.Metrics.spacingTiny
        x: control.width - width
        padding: Ui.Metrics.spacingTiny
        focus: true
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
        implicitWidth: Math.max(control.width, implicitContentWidth + leftPadding + rightPadding)
        implicitHeight: implicitContentHeight + topPadding + bottomPadding

        background: Rectangle {
            radius: Ui.Metrics.radiusSmall
            color: Ui.Palette.floating
            border.width: Ui.Metrics.borderWidth
            border.color: Ui.Palette.floatingBorder
        }

        // The list is made when it opens.
        Loader {
            active: menu.visible
            focus: true
            sourceComponent: Column {
                Repeater {
                    model: control.options // qmllint disable unqualified
                    delegate: T.AbstractButton {
                        id: item
                        required property var modelData
                        required property int index
                        // The delegate's own view of the picker (a delegate reaches outside ids only through it).
                        readonly property var owner: control // qmllint disable unqualified
                        readonly property T.Popup popup: menu // qmllint disable unqualified
                        readonly property string valueRole: control.valueRole // qmllint disable unqualified
                        readonly property string labelRole: control.labelRole // qmllint disable unqualified
                        readonly property bool selected: modelData[valueRole] === owner.current
                        implicitWidth: Math.max(owner.width - 2 * Ui.Metrics.spacingTiny,
                                                implicitContentWidth + leftPadding + rightPadding)
                        implicitHeight: SettingsMetrics.menuItemHeight
                        leftPadding: SettingsMetrics.pickerInset / 2
                        rightPadding: SettingsMetrics.pickerInset
                        hoverEnabled: true
                        activeFocusOnTab: true
                        focus: selected
                        text: modelData[labelRole]
                        Accessible.role: Accessible.RadioButton
                        Accessible.name: text
                        Accessible.checkable: true
                        Accessible.checked: selected
                        Accessible.onPressAction: item.clicked()
                        Keys.onReturnPressed: item.clicked()
                        Keys.onEnterPressed: item.clicked()
                        Keys.onDownPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                        Keys.onUpPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                        onClicked: {
                            popup.close()
                            if (!selected)
                                owner.chosen(modelData[valueRole])
                        }
                        background: Rectangle {
                            radius: Ui.Metrics.radiusSmall
                            color: item.down || item.hovered || item.visualFocus ? Ui.Palette.subtle : "transparent"
                        }
                        contentItem: Row {
                            spacing: SettingsMetrics.chipLabelSpacing
                            Ui.IconView {
                                anchors.verticalCenter: parent.verticalCenter
                                icon: "check"
                                size: SettingsMetrics.chipIcon
                                color: Ui.Palette.accent
                                opacity: item.selected ? 1 : 0
                            }
                            Ui.PlainLabel {
                                anchors.verticalCenter: parent.verticalCenter
                                text: item.text
                                color: Ui.Palette.text
                                font.family: Ui.Theme.fontFamily
                                font.pixelSize: SettingsMetrics.smallText
                            }
                        }
                    }
                }
            }
        }
    }
}
