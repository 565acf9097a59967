import QtQuick
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Settings

// The settings form: eight sections in order on one scrolling page as wide as the window. It scrolls to the section
// the window was asked to show, and to the control the keyboard focus moves to. Binds and forwards.
FocusScope {
    id: root

    required property SettingsModel model

    // The sections in SettingsModel.Section order.
    readonly property list<Item> sections: [language, usage, account, hotkeys, writeBox, explanation, permissions,
        general]

    implicitWidth: SettingsMetrics.formWidth
    implicitHeight: form.implicitHeight + 2 * SettingsMetrics.formPadding

    // Brings a part of the form into view, the least scroll that shows it whole (its top when it is taller).
    function reveal(item) {
        if (!item || !item.visible)
            return
        const top = item.mapToItem(form, 0, 0).y + form.y
        const bottom = top + item.height
        if (top < scroller.contentY)
            scroller.contentY = Math.max(0, top - SettingsMetrics.formPadding)
        else if (bottom > scroller.contentY + scroller.height)
            scroller.contentY = Math.min(Math.max(0, scroller.contentHeight - scroller.height),
                                         Math.min(top - SettingsMetrics.formPadding,
                                                  bottom - scroller.height + SettingsMetrics.formPadding))
    }
    function showSection() {
        if (model.section < 0 || model.section >= sections.length)
            return
        const section = sections[model.section]
        scroller.contentY = Math.min(Math.max(0, scroller.contentHeight - scroller.height),
                                     Math.max(0, section.mapToItem(form, 0, 0).y + form.y - SettingsMetrics.formPadding))
    }

    Connections {
        target: root.model
        function onSectionChanged() { root.showSection() }
    }
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            const item = root.Window.activeFocusItem
            for (let up = item; up; up = up.parent) {
                if (up === form) {
                    root.reveal(item)
                    return
                }
            }
        }
    }
    Component.onCompleted: showSection()

    Rectangle {
        anchors.fill: parent
        color: Ui.Palette.window
    }

    Flickable {
        id: scroller
        objectName: "formScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: root.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        T.ScrollBar.vertical: T.ScrollBar {
            id: bar
            policy: scroller.contentHeight > scroller.height ? T.ScrollBar.AsNeeded : T.ScrollBar.AlwaysOff
            padding: SettingsMetrics.scrollBarInset
            contentItem: Rectangle {
                implicitWidth: SettingsMetrics.scrollBarWidth
                radius: width / 2
                color: Ui.Palette.borderStrong
                opacity: bar.active ? 1 : SettingsMetrics.scrollBarIdleOpacity
            }
        }

        Column {
            id: form
            x: SettingsMetrics.formPadding
            y: SettingsMetrics.formPadding
            width: root.width - 2 * SettingsMetrics.formPadding
            spacing: SettingsMetrics.sectionGap

            LanguageSection {
                id: language
                width: form.width
                model: root.model
            }
            UsageSection {
                id: usage
                width: form.width
                model: root.model
            }
            AccountSection {
                id: account
                width: form.width
                model: root.model
            }
            HotkeysSection {
                id: hotkeys
                width: form.width
                model: root.model
            }
            AutoPopSection {
                id: writeBox
                width: form.width
                model: root.model
            }
            ExplanationSection {
                id: explanation
                width: form.width
                model: root.model
            }
            PermissionsSection {
                id: permissions
                width: form.width
                model: root.model
            }
            GeneralSection {
                id: general
                width: form.width
                model: root.model
            }
        }
    }
}
