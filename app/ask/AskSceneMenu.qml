import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Ask

// The writing-scene menu: a borderless button with the current scene that opens the list of scenes, each a switch
// that is on for the current one. Choosing a scene that is off reports it through `choose`.
T.AbstractButton {
    id: control

    required property string label
    // {scene, title, on} each, in menu order.
    required property var scenes

    signal choose(string scene)

    implicitWidth: implicitContentWidth
    implicitHeight: AskCardMetrics.chipHeight
    padding: 0
    hoverEnabled: true
    activeFocusOnTab: true
    text: label

    Accessible.role: Accessible.ButtonMenu
    Accessible.name: Ui.L.text("check.scene")
    Accessible.description: label
    Accessible.onPressAction: control.clicked()
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
    onClicked: menu.open()

    background: Rectangle {
        anchors.fill: parent
        anchors.margins: -Ui.Metrics.focusWidth
        radius: Ui.Metrics.radiusSmall
        color: "transparent"
        border.width: Ui.Metrics.focusWidth
        border.color: Ui.Palette.focusBorder
        visible: control.visualFocus
    }
    contentItem: Row {
        spacing: AskCardMetrics.toggleSpacing
        Ui.PlainLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: control.label
            color: Ui.Palette.textSecondary
            font.family: Ui.Theme.fontFamily
            font.pixelSize: AskCardMetrics.smallText
        }
        Ui.IconView {
            anchors.verticalCenter: parent.verticalCenter
            icon: "chevronDown"
            size: AskCardMetrics.toggleIcon
            color: Ui.Palette.textSecondary
        }
    }

    ToolTip.visible: hovered && !menu.visible
    ToolTip.delay: Ui.Metrics.tooltipDelay
    ToolTip.text: Ui.L.text("check.scene.tip")

    T.Popup {
        id: menu
        y: control.height + AskCardMetrics.lineSpacing
        x: control.width - width
        padding: AskCardMetrics.lineSpacing
        focus: true
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: implicitContentHeight + topPadding + bottomPadding

        background: Rectangle {
            radius: Ui.Metrics.radiusSmall
            color: Ui.Palette.floating
            border.width: Ui.Metrics.borderWidth
            border.color: Ui.Palette.floatingBorder
        }

        Column {
            Repeater {
                model: control.scenes
                delegate: T.AbstractButton {
                    id: item
                    required property var modelData
                    required property int index
                    // The delegate's own view of the menu (a delegate reaches outside ids only through it).
                    readonly property T.AbstractButton owner: control // qmllint disable unqualified
                    readonly property T.Popup popup: menu // qmllint disable unqualified
                    implicitWidth: AskCardMetrics.menuWidth
                    implicitHeight: AskCardMetrics.chipHeight
                    leftPadding: AskCardMetrics.chipInset
                    rightPadding: AskCardMetrics.chipInset
                    hoverEnabled: true
                    activeFocusOnTab: true
                    focus: index === 0
                    checkable: false
                    text: modelData.title
                    Accessible.role: Accessible.CheckBox
                    Accessible.name: text
                    Accessible.checkable: true
                    Accessible.checked: modelData.on
                    Accessible.onPressAction: item.clicked()
                    Keys.onReturnPressed: item.clicked()
                    Keys.onEnterPressed: item.clicked()
                    Keys.onDownPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                    Keys.onUpPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                    onClicked: {
                        popup.close()
                        if (!modelData.on)
                            owner.choose(modelData.scene)
                    }
                    background: Rectangle {
                        radius: Ui.Metrics.radiusSmall
                        color: item.down || item.hovered || item.visualFocus ? Ui.Palette.subtle : "transparent"
                    }
                    contentItem: Row {
                        spacing: AskCardMetrics.chipLabelSpacing
                        Ui.IconView {
                            anchors.verticalCenter: parent.verticalCenter
                            icon: "check"
                            size: AskCardMetrics.chipIcon
                            color: Ui.Palette.accent
                            opacity: item.modelData.on ? 1 : 0
                        }
                        Ui.PlainLabel {
                            anchors.verticalCenter: parent.verticalCenter
                            width: item.availableWidth - AskCardMetrics.chipIcon - AskCardMetrics.chipLabelSpacing
                            elide: Text.ElideRight
                            text: item.text
                            color: Ui.Palette.text
                            font.family: Ui.Theme.fontFamily
                            font.pixelSize: AskCardMetrics.smallText
                        }
                    }
                }
            }
        }
    }
}
