import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Vantrop.Ui as Ui
import Vantrop.Write

// The collapsible list that explains every change of a check: a header with the count and kinds that opens and
// closes it (the model's whyOpen) and offers to keep every remaining change, then one numbered row per change,
// under sentence headers when the result spans several sentences. Each row can be undone or restored in the text
// above. The actions the caller offers are switched on by `asks`, `keeps`, `stars`, `asksSentences` and
// `savesSentences`; their presses, the header's and the undo buttons' among them, come back through the signals. `below`, when set, is placed under every row;
// the item it makes gets the row's change index in its `change` property.
ColumnLayout {
    id: why

    required property WriteResultModel check
    property real maxHeight: WriteMetrics.whyMaxHeight
    property bool scrolls: false
    property bool asks: false
    property bool keeps: false
    property bool stars: false
    property bool asksSentences: false
    property bool savesSentences: false
    property string askTip: Ui.L.text("check.ask.tip")
    property Component below: null

    signal ask(int change)
    signal keep(var changes)
    signal star(int change)
    signal askSentence(var changes)
    signal saveSentence(int group)
    // The header was pressed: the list opens or closes.
    signal whyToggled()
    // A row's undo or restore was pressed.
    signal undoToggled(int change)

    visible: list.shown
    spacing: 0

    WhyList {
        id: list
        check: why.check
        oldColor: Ui.Palette.danger
        newColor: Ui.Palette.success
        fromColor: Ui.Palette.textSecondary
        mutedColor: Ui.Palette.textMuted
        addLabel: Ui.L.text("check.item.add")
        removeLabel: Ui.L.text("check.item.remove")
    }

    readonly property string title: Ui.L.text(list.titleKey)

    Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: WriteMetrics.whyDividerGap
        implicitHeight: Ui.Metrics.borderWidth
        color: Ui.Palette.border
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: WriteMetrics.whyHeaderSpacing

        T.AbstractButton {
            id: header
            Layout.fillWidth: true
            implicitHeight: WriteMetrics.whyHeaderHeight
            implicitWidth: implicitContentWidth
            hoverEnabled: true
            activeFocusOnTab: true
            padding: 0
            Accessible.role: Accessible.Button
            Accessible.name: why.title
            Accessible.onPressAction: header.clicked()
            Keys.onReturnPressed: header.clicked()
            Keys.onEnterPressed: header.clicked()
            onClicked: why.whyToggled()

            background: Rectangle {
                color: "transparent"
                radius: Ui.Metrics.radiusSmall
                border.width: header.visualFocus ? Ui.Metrics.focusWidth : 0
                border.color: Ui.Palette.focusBorder
            }
            contentItem: RowLayout {
                spacing: WriteMetrics.whyHeaderSpacing
                Ui.IconView {
                    Layout.preferredWidth: WriteMetrics.whyChevron
                    Layout.preferredHeight: WriteMetrics.whyChevron
                    icon: "chevronRight"
                    size: WriteMetrics.whyChevron
                    color: Ui.Palette.textMuted
                    rotation: why.check.whyPanel.whyOpen ? 90 : 0
                }
                Ui.PlainLabel {
                    text: list.sentenceCount < 1
                          ? Ui.L.text("check.why.title", {title: why.title, count: list.count})
                          : Ui.L.text("grammar.changes.withSentences",
                                      {count: list.count, sentences: list.sentenceCount})
                    color: Ui.Palette.text
                    font.family: Ui.Theme.fontFamily
                    font.pixelSize: WriteMetrics.whyHeaderText
                    font.weight: Font.DemiBold
                }
                Ui.PlainLabel {
                    Layout.fillWidth: true
                    text: list.kinds
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Ui.Palette.textMuted
                    font.family: Ui.Theme.fontFamily
                    font.pixelSize: WriteMetrics.whyHeaderText
                }
            }
        }

        PlainTextButton {
            visible: why.keeps && list.keepRemaining.length > 0
            enabled: !list.keepBusy
            // "Keep all" only when it keeps every change the header counts.
            text: list.keepBusy ? Ui.L.text("check.keeping")
                                : Ui.L.text(list.keepRemaining.length === list.count ? "check.keepAll" : "check.keepSome",
                                            {n: list.keepRemaining.length})
            tip: Ui.L.text("check.keepAll.tip")
            color: Ui.Palette.accent
            pixelSize: WriteMetrics.keepAllText
            weight: Font.DemiBold
            onClicked: why.keep(list.keepRemaining)
        }
        Ui.PlainLabel {
            visible: why.keeps && list.keepRemaining.length === 0 && list.keptTotal > 0
            text: "✓ " + Ui.L.text("check.keptCount", {n: list.keptTotal})
            color: Ui.Palette.saved
            font.family: Ui.Theme.fontFamily
            font.pixelSize: WriteMetrics.keepAllText
            font.weight: Font.DemiBold
        }
    }

    ScrollView {
        id: scroller
        Layout.fillWidth: true
        Layout.preferredHeight: why.scrolls ? Math.min(why.maxHeight, rows.implicitHeight) : rows.implicitHeight
        visible: why.check.whyPanel.whyOpen
        clip: why.scrolls
        contentWidth: availableWidth
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        ScrollBar.vertical.policy: why.scrolls && rows.implicitHeight > why.maxHeight ? ScrollBar.AlwaysOn
                                                                                      : ScrollBar.AlwaysOff

        ColumnLayout {
            id: rows
            // The vertical bar is drawn over the content: the rows end where it begins.
            width: scroller.availableWidth - (scroller.ScrollBar.vertical.visible
                                              ? scroller.ScrollBar.vertical.width + WriteMetrics.scrollBarGap : 0)
            spacing: WriteMetrics.whyListSpacing

            Repeater {
                model: list.entries

                delegate: ColumnLayout {
                    id: entry

                    required property var modelData
                    // The delegate's own view of the list (a delegate reaches outside ids only through these).
                    readonly property WriteWhyView view: why // qmllint disable unqualified
                    readonly property WhyList whyList: list // qmllint disable unqualified
                    // The entry; while the delegate is being removed its entry may be gone.
                    readonly property var item: modelData !== undefined ? modelData : entry.whyList.blank

                    Layout.fillWidth: true
                    spacing: 0

                    // A sentence header.
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: WriteMetrics.sectionGap
                        visible: entry.item.header
                        spacing: WriteMetrics.sectionSpacing

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: WriteMetrics.whyHeaderSpacing
                            Ui.PlainLabel {
                                text: entry.item.header ? Ui.L.text(entry.item.labelKey, entry.item.labelArgs) : ""
                                color: Ui.Palette.textMuted
                                font.family: Ui.Theme.fontFamily
                                font.pixelSize: WriteMetrics.sectionLabelText
                                font.weight: Font.DemiBold
                            }
                            Item {
                                Layout.fillWidth: true
                                Layout.minimumWidth: Ui.Metrics.spacingTiny
                            }
                            AskButton {
                                visible: entry.item.header && entry.view.asksSentences && entry.item.changes.length > 0
                                text: Ui.L.text("check.ask")
                                tip: Ui.L.text("grammar.sentence.ask.tip")
                                onClicked: entry.view.askSentence(entry.item.changes)
                            }
                            SentenceStar {
                                visible: entry.item.header && entry.view.savesSentences && entry.item.starOffered
                                state: entry.item.star
                                onSave: group => entry.view.saveSentence(group)
                            }
                        }
                        TextEdit {
                            Layout.fillWidth: true
                            visible: entry.item.header && entry.item.hasGroup
                            text: entry.item.sentence
                            readOnly: true
                            selectByMouse: true
                            activeFocusOnPress: false
                            textFormat: TextEdit.PlainText
                            wrapMode: TextEdit.Wrap
                            color: Ui.Palette.text
                            selectionColor: Ui.Palette.accentSoft
                            selectedTextColor: Ui.Palette.text
                            font.family: Ui.Theme.fontFamily
                            font.pixelSize: WriteMetrics.sectionSentenceText
                            font.weight: Font.DemiBold
                        }
                    }

                    // A change row.
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.leftMargin: entry.item.indented ? WriteMetrics.sectionIndent : 0
                        visible: !entry.item.header
                        implicitHeight: rowBody.implicitHeight + WriteMetrics.rowInsetTop + WriteMetrics.rowInsetBottom
                        radius: WriteMetrics.rowRadius
                        color: Ui.Palette.subtle

                        ColumnLayout {
                            id: rowBody
                            x: WriteMetrics.rowInsetLeading
                            y: WriteMetrics.rowInsetTop
                            width: parent.width - WriteMetrics.rowInsetLeading - WriteMetrics.rowInsetTrailing
                            spacing: 0

                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: WriteMetrics.rowSpacing
                                opacity: entry.item.undone ? WriteMetrics.undoneOpacity : 1

                                // The change, with its actions beside it while both fit; otherwise the actions take a
                                // line of their own under it, at the trailing edge.
                                Item {
                                    id: rowHeader
                                    Layout.fillWidth: true
                                    readonly property bool stacked: width - actions.implicitWidth
                                                                    - WriteMetrics.rowHeaderSpacing
                                                                    < changeLine.minimumWidth
                                    implicitHeight: stacked
                                                    ? changeLine.implicitHeight + WriteMetrics.rowSpacing
                                                      + actions.implicitHeight
                                                    : Math.max(changeLine.implicitHeight, actions.y + actions.implicitHeight)

                                    RowLayout {
                                        id: changeLine
                                        // The ordinal, the kind and the narrowest the change text may become.
                                        readonly property real minimumWidth: ordinalLabel.implicitWidth
                                                                             + (kindChip.visible ? kindChip.implicitWidth
                                                                                                       + spacing : 0)
                                                                             + spacing + changeLabel.Layout.minimumWidth
                                        width: rowHeader.stacked ? rowHeader.width
                                                              : rowHeader.width - actions.implicitWidth
                                                                - WriteMetrics.rowHeaderSpacing
                                        spacing: WriteMetrics.rowHeaderSpacing
                                        Ui.PlainLabel {
                                            id: ordinalLabel
                                            Layout.alignment: Qt.AlignBaseline
                                            text: entry.item.ordinal + "."
                                            color: Ui.Palette.text
                                            font.family: Ui.Theme.fontFamily
                                            font.pixelSize: WriteMetrics.ordinalText
                                            font.weight: Font.DemiBold
                                        }
                                        Rectangle {
                                            id: kindChip
                                            Layout.alignment: Qt.AlignBaseline
                                            visible: entry.item.kind !== ""
                                            implicitWidth: kindLabel.implicitWidth + 2 * WriteMetrics.kindInset
                                            implicitHeight: WriteMetrics.kindHeight
                                            radius: WriteMetrics.kindRadius
                                            baselineOffset: kindLabel.y + kindLabel.baselineOffset
                                            color: entry.item.isError ? Ui.Palette.result.removedFill : Ui.Palette.accentSoft
                                            Ui.PlainLabel {
                                                id: kindLabel
                                                anchors.centerIn: parent
                                                text: entry.item.kind
                                                color: entry.item.isError ? Ui.Palette.danger : Ui.Palette.accent
                                                font.family: Ui.Theme.fontFamily
                                                font.pixelSize: WriteMetrics.kindText
                                                font.weight: Font.DemiBold
                                            }
                                        }
                                        Text {
                                            id: changeLabel
                                            Layout.fillWidth: true
                                            Layout.minimumWidth: Math.min(implicitWidth, WriteMetrics.changeTextMinWidth)
                                            Layout.alignment: Qt.AlignBaseline
                                            text: entry.item.changeText
                                            textFormat: Text.StyledText // markup: our own, around words WhyList has escaped
                                            color: Ui.Palette.text
                                            wrapMode: Text.WordWrap
                                            font.family: Ui.Theme.fontFamily
                                            font.pixelSize: WriteMetrics.changeText
                                            font.weight: Font.DemiBold
                                        }
                                    }
                                    RowLayout {
                                        id: actions
                                        x: rowHeader.width - width
                                        // Beside the change: centred on its first line; stacked: under it.
                                        y: rowHeader.stacked ? changeLine.implicitHeight + WriteMetrics.rowSpacing
                                                          : Math.max(0, (changeLabel.y + changeLabel.baselineOffset
                                                                         - changeLabel.font.pixelSize / 2) - height / 2 + 1)
                                        spacing: WriteMetrics.rowHeaderSpacing
                                        AskButton {
                                            Layout.alignment: Qt.AlignBaseline
                                            visible: entry.view.asks
                                            text: Ui.L.text("check.ask")
                                            tip: entry.view.askTip
                                            accessibleName: Ui.L.text("check.ask.aria")
                                            onClicked: entry.view.ask(entry.item.index)
                                        }
                                        // Keep: the kept line, or the button while it may still be kept.
                                        Item {
                                            Layout.alignment: Qt.AlignBaseline
                                            visible: entry.view.keeps && entry.item.keepable && entry.item.savedWithSentence
                                        }
                                        Ui.PlainLabel {
                                            Layout.alignment: Qt.AlignBaseline
                                            visible: entry.view.keeps && entry.item.keepable && !entry.item.savedWithSentence
                                                     && entry.item.kept
                                            text: "✓ " + (entry.item.keptCount < 2
                                                          ? Ui.L.text("check.kept")
                                                          : Ui.L.text("check.keptTimes", {n: entry.item.keptCount}))
                                            color: Ui.Palette.saved
                                            font.family: Ui.Theme.fontFamily
                                            font.pixelSize: WriteMetrics.keptText
                                            font.weight: Font.DemiBold
                                        }
                                        AskButton {
                                            Layout.alignment: Qt.AlignBaseline
                                            visible: entry.view.keeps && entry.item.keepable && !entry.item.savedWithSentence
                                                     && !entry.item.kept
                                            enabled: !entry.item.keeping
                                            text: entry.item.keeping ? Ui.L.text("check.keeping") : Ui.L.text("check.keep")
                                            tip: Ui.L.text("check.keep.tip")
                                            accessibleName: Ui.L.text("check.keep.aria", {n: entry.item.index + 1})
                                            onClicked: entry.view.keep([entry.item.index])
                                        }
                                        T.AbstractButton {
                                            id: bookmark
                                            Layout.alignment: Qt.AlignTop
                                            visible: entry.view.stars && entry.item.translation
                                            enabled: !entry.item.starred && !entry.item.starring
                                            implicitWidth: WriteMetrics.starFrame
                                            implicitHeight: WriteMetrics.starFrame
                                            hoverEnabled: true
                                            activeFocusOnTab: true
                                            padding: 0
                                            Accessible.role: Accessible.Button
                                            Accessible.name: Ui.L.text("action.saveToLibrary")
                                            Accessible.onPressAction: if (bookmark.enabled) entry.view.star(entry.item.index)
                                            Keys.onReturnPressed: if (bookmark.enabled) entry.view.star(entry.item.index)
                                            onClicked: entry.view.star(entry.item.index)
                                            background: Rectangle {
                                                color: "transparent"
                                                radius: Ui.Metrics.radiusSmall
                                                border.width: bookmark.visualFocus ? Ui.Metrics.focusWidth : 0
                                                border.color: Ui.Palette.focusBorder
                                            }
                                            contentItem: Item {
                                                Ui.IconView {
                                                    anchors.centerIn: parent
                                                    icon: entry.item.starred ? "bookmarkCheck" : "bookmarkPlus"
                                                    size: WriteMetrics.starIcon
                                                    color: entry.item.starred ? Ui.Palette.success
                                                                              : Ui.Palette.textSecondary
                                                }
                                            }
                                            ToolTip.visible: hovered
                                            ToolTip.delay: Ui.Metrics.tooltipDelay
                                            ToolTip.text: entry.item.starred ? Ui.L.text("snack.saved")
                                                                             : Ui.L.text("express.save.tip")
                                        }
                                        PlainTextButton {
                                            Layout.alignment: Qt.AlignBaseline
                                            visible: entry.item.undoable
                                            text: entry.item.undone ? Ui.L.text("check.item.restore")
                                                                    : Ui.L.text("check.item.undoLabel")
                                            tip: entry.item.undone ? Ui.L.text("check.item.restore.tip")
                                                                   : Ui.L.text("check.item.undo.tip")
                                            onClicked: entry.view.undoToggled(entry.item.index)
                                        }
                                    }
                                }
                                Ui.PlainLabel {
                                    Layout.fillWidth: true
                                    visible: entry.view.keeps && entry.item.keepable
                                             && entry.item.savedWithSentence
                                    horizontalAlignment: Text.AlignRight
                                    text: "✓ " + Ui.L.text("grammar.sentence.keptWith")
                                    color: Ui.Palette.saved
                                    font.family: Ui.Theme.fontFamily
                                    font.pixelSize: WriteMetrics.keptText
                                    font.weight: Font.DemiBold
                                }
                                Ui.PlainLabel {
                                    Layout.fillWidth: true
                                    visible: entry.item.note !== ""
                                    text: entry.item.note
                                    wrapMode: Text.Wrap
                                    color: Ui.Palette.textSecondary
                                    font.family: Ui.Theme.fontFamily
                                    font.pixelSize: WriteMetrics.rowNoteText
                                }
                            }
                            Loader {
                                id: belowLoader
                                Layout.fillWidth: true
                                active: entry.view.below !== null && !entry.item.header
                                sourceComponent: entry.view.below
                            }
                            // The placed view learns the change it belongs to.
                            Binding {
                                target: belowLoader.item
                                property: "change"
                                value: entry.item.index
                                when: belowLoader.item !== null
                            }
                        }
                    }
                }
            }
        }
    }
}
