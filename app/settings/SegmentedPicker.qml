import QtQuick
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Settings

// A picker of a few values shown side by side under its title; the current one is filled. Choosing another reports
// it through `chosen`.
Column {
    id: picker

    required property string title
    // [{value, label}] in order.
    required property var options
    required property var current

    signal chosen(var value)

    spacing: SettingsMetrics.labelSpacing * 3

    Ui.PlainLabel {
        text: picker.title
        color: Ui.Palette.text
        font.family: Ui.Theme.fontFamily
        font.pixelSize: SettingsMetrics.titleText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Rectangle {
        implicitWidth: segments.implicitWidth + 2 * Ui.Metrics.borderWidth
        implicitHeight: SettingsMetrics.segmentHeight
        radius: Ui.Metrics.radiusSmall
        color: Ui.Palette.inputFill
        border.width: Ui.Metrics.borderWidth
        border.color: Ui.Palette.inputBorder

        Row {
            id: segments
            x: Ui.Metrics.borderWidth
            height: parent.height

            Repeater {
                model: picker.options
                delegate: T.AbstractButton {
                    id: segment
                    required property var modelData
                    // The delegate's own view of the picker (a delegate reaches outside ids only through it).
                    readonly property var owner: picker // qmllint disable unqualified
                    readonly property bool selected: modelData.value === owner.current
                    height: parent.height
                    implicitWidth: implicitContentWidth + 2 * SettingsMetrics.segmentInset
                    padding: 0
                    activeFocusOnTab: true
                    text: modelData.label

                    Accessible.role: Accessible.RadioButton
                    Accessible.name: owner.title + ": " + text
                    Accessible.checkable: true
                    Accessible.checked: selected
                    Accessible.onPressAction: segment.clicked()
                    Keys.onReturnPressed: segment.clicked()
                    Keys.onEnterPressed: segment.clicked()
                    onClicked: if (!selected) owner.chosen(modelData.value)

                    background: Rectangle {
                        anchors.fill: parent
                        anchors.margins: Ui.Metrics.borderWidth
                        radius: Ui.Metrics.radiusSmall - 1
                        color: segment.selected ? Ui.Palette.card : "transparent"
                        border.width: segment.visualFocus ? Ui.Metrics.focusWidth
                                                          : (segment.selected ? Ui.Metrics.borderWidth : 0)
                        border.color: segment.visualFocus ? Ui.Palette.focusBorder : Ui.Palette.border
                    }
                    contentItem: Ui.PlainLabel {
                        text: segment.text
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: segment.selected ? Ui.Palette.accent : Ui.Palette.textSecondary
                        font.family: Ui.Theme.fontFamily
                        font.pixelSize: SettingsMetrics.smallText
                        font.weight: segment.selected ? Font.DemiBold : Font.Normal
                    }
                }
            }
        }
    }
}
