import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantrop.Ui as Ui
import Vantrop.Notes

// The grammar notes: a header with the points and records tabs and the statistics line, then the page the model
// shows (a message, a list or a detail page) in a scroll area that returns to the top with every new page, and the
// notice over the bottom edge. Every gesture goes to the model.
Rectangle {
    id: root

    required property GrammarNotesModel model

    readonly property string kind: model.pageView.pageKind

    color: Ui.Palette.window
    implicitWidth: 360
    // The height that shows the whole page without scrolling.
    implicitHeight: NotesMetrics.headerTop + header.implicitHeight + NotesMetrics.headerBottom
                    + Ui.Metrics.borderWidth + scroll.contentHeight

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            id: header
            Layout.fillWidth: true
            Layout.leftMargin: NotesMetrics.headerSide
            Layout.rightMargin: NotesMetrics.headerSide
            Layout.topMargin: NotesMetrics.headerTop
            Layout.bottomMargin: NotesMetrics.headerBottom
            spacing: NotesMetrics.headerSpacing

            Rectangle {
                implicitWidth: tabs.implicitWidth + 2 * NotesMetrics.pillInset
                implicitHeight: tabs.implicitHeight + 2 * NotesMetrics.pillInset
                radius: NotesMetrics.pillRadius
                color: Ui.Palette.subtle
                Row {
                    id: tabs
                    x: NotesMetrics.pillInset
                    y: NotesMetrics.pillInset
                    NoteTabButton {
                        text: Ui.L.text("notes.tab.points")
                        tip: Ui.L.text("notes.tab.points.tip")
                        selected: root.model.tab === "points"
                        onClicked: root.model.selectTab("points")
                    }
                    NoteTabButton {
                        text: Ui.L.text("notes.tab.records")
                        tip: Ui.L.text("notes.tab.records.tip")
                        selected: root.model.tab === "records"
                        onClicked: root.model.selectTab("records")
                    }
                }
            }
            NoteText {
                Layout.fillWidth: true
                visible: text.length > 0
                text: root.model.statsLine
                color: Ui.Palette.textMuted
                font.pixelSize: NotesMetrics.statsText
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: Ui.Metrics.borderWidth
            color: Ui.Palette.border
        }

        Flickable {
            id: scroll
            objectName: "notesScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: page.implicitHeight + NotesMetrics.scrollTop + NotesMetrics.scrollBottom
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                policy: scroll.contentHeight > scroll.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            Loader {
                id: page
                x: NotesMetrics.scrollSide
                y: NotesMetrics.scrollTop
                width: scroll.width - 2 * NotesMetrics.scrollSide
                sourceComponent: {
                    switch (root.kind) {
                    case "point":
                        return pointPage
                    case "record":
                        return recordPage
                    }
                    if (root.model.pageView.messageText.length > 0)
                        return message
                    return root.kind === "records" ? recordsList : pointsList
                }
            }
        }
    }

    // Moves the scroll area so that the item, when it lies on the page, is wholly in view.
    function reveal(item) {
        let inside = item
        while (inside && inside !== page)
            inside = inside.parent
        if (!inside)
            return
        const top = item.mapToItem(scroll.contentItem, 0, 0).y
        const bottom = top + item.height
        const end = Math.max(0, scroll.contentHeight - scroll.height)
        if (top < scroll.contentY)
            scroll.contentY = Math.max(0, top - NotesMetrics.scrollTop)
        else if (bottom > scroll.contentY + scroll.height)
            scroll.contentY = Math.min(end, bottom - scroll.height + NotesMetrics.scrollBottom)
    }

    // The control the keyboard focus moves to is scrolled into view.
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            root.reveal(root.Window.activeFocusItem)
        }
    }

    // Every new page starts at its top.
    Connections {
        target: root.model
        function onPageIdChanged() {
            scroll.contentY = 0
        }
    }

    NoticePill {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: NotesMetrics.noticeBottom
        text: root.model.notice
    }

    Component {
        id: message
        Item {
            implicitHeight: block.implicitHeight + NotesMetrics.messageTop
            NoteMessageBlock {
                id: block
                y: NotesMetrics.messageTop
                width: parent.width
                spinner: root.kind === "loading" // qmllint disable unqualified
                text: root.model.pageView.messageText // qmllint disable unqualified
                buttonTitle: root.model.pageView.messageButton // qmllint disable unqualified
                onActivated: root.kind === "signedOut" ? root.model.signIn() : root.model.reload() // qmllint disable unqualified
            }
        }
    }

    Component {
        id: pointsList
        ColumnLayout {
            spacing: 0
            Repeater {
                model: root.model.pageView.pointGroups // qmllint disable unqualified
                delegate: ColumnLayout {
                    id: group
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 0
                    NoteSectionHeader {
                        Layout.fillWidth: true
                        gap: NotesMetrics.listTop
                        title: group.modelData.title
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: NotesMetrics.cardSpacing
                        Repeater {
                            model: group.modelData.points
                            delegate: NoteCard {
                                id: point
                                required property var modelData
                                Layout.fillWidth: true
                                rowSpacing: NotesMetrics.pointRows
                                accessibleName: modelData.title
                                onOpen: root.model.open(modelData.id) // qmllint disable unqualified

                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: NotesMetrics.rowGap
                                    NoteText {
                                        Layout.fillWidth: true
                                        Layout.alignment: Qt.AlignTop
                                        text: point.modelData.title
                                        font.pixelSize: NotesMetrics.pointTitle
                                        font.weight: Font.DemiBold
                                        extraSpacing: NotesMetrics.lineSpacing
                                    }
                                    NoteText {
                                        Layout.alignment: Qt.AlignTop
                                        text: point.modelData.times
                                        wrapMode: Text.NoWrap
                                        color: Ui.Palette.textMuted
                                        font.pixelSize: NotesMetrics.smallText
                                    }
                                }
                                NoteText {
                                    Layout.fillWidth: true
                                    visible: text.trim().length > 0
                                    text: point.modelData.rule
                                    color: Ui.Palette.textSecondary
                                    font.pixelSize: NotesMetrics.smallText
                                    extraSpacing: NotesMetrics.lineSpacing
                                }
                                NoteText {
                                    Layout.fillWidth: true
                                    visible: text.length > 0
                                    text: point.modelData.lastSeen
                                    color: Ui.Palette.textMuted
                                    font.pixelSize: NotesMetrics.smallText
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: recordsList
        ColumnLayout {
            spacing: NotesMetrics.cardSpacing
            Item {
                implicitHeight: NotesMetrics.listTop - NotesMetrics.cardSpacing
            }
            Repeater {
                model: root.model.pageView.records // qmllint disable unqualified
                delegate: NoteCard {
                    id: record
                    required property var modelData
                    Layout.fillWidth: true
                    rowSpacing: NotesMetrics.recordRows
                    accessibleName: modelData.place + " " + modelData.output
                    onOpen: root.model.open(modelData.id) // qmllint disable unqualified

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: NotesMetrics.rowGap
                        NoteText {
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            text: record.modelData.place
                            color: Ui.Palette.textMuted
                            font.pixelSize: NotesMetrics.smallText
                        }
                        NoteText {
                            Layout.alignment: Qt.AlignTop
                            text: record.modelData.summary
                            wrapMode: Text.NoWrap
                            color: Ui.Palette.textMuted
                            font.pixelSize: NotesMetrics.smallText
                        }
                    }
                    NoteText {
                        Layout.fillWidth: true
                        text: record.modelData.output
                        maximumLineCount: NotesMetrics.outputLines
                        elide: Text.ElideRight
                        extraSpacing: NotesMetrics.lineSpacing
                    }
                }
            }
        }
    }

    Component {
        id: pointPage
        GrammarPointPage {
            model: root.model // qmllint disable unqualified
        }
    }

    Component {
        id: recordPage
        WritingRecordPage {
            model: root.model // qmllint disable unqualified
        }
    }
}
