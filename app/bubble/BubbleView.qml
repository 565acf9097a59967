import QtQuick
import QtQuick.Layouts
import Vantrop.Ui as Ui
import Vantrop.Bubble

// The capture bubble: a header with the brand, the source line and the bubble's buttons over either the notice of a
// capture without text or the working area. A pinned bubble carries an accent border. Binds and forwards: every
// control calls one action of the model.
FocusScope {
    id: root

    required property CaptureViewModel viewModel
    required property bubbleMetrics metrics

    readonly property bool notice: viewModel.state === Bubble.Notice
    // The card's corners, which the window is cut to where no compositing manager runs.
    readonly property real cardRadius: Ui.Metrics.bubbleRadius

    // What a new bubble does when its view was built before its capture: the focus where a view built for it puts
    // it.
    function takeStartFocus() {
        work.takeStartFocus()
    }

    implicitWidth: metrics.width
    implicitHeight: column.implicitHeight + 2 * Ui.Metrics.bubblePadding

    Rectangle {
        anchors.fill: parent
        radius: root.cardRadius
        color: Ui.Palette.card
        // The window's edge: a hairline, the accent border while pinned.
        border.width: Ui.Metrics.borderWidth
        border.color: root.viewModel.isPinned ? Ui.Palette.accentBorder : Ui.Palette.floatingBorder
    }

    Column {
        id: column
        x: Ui.Metrics.bubblePadding
        y: Ui.Metrics.bubblePadding
        width: root.width - 2 * Ui.Metrics.bubblePadding
        spacing: Ui.Metrics.bubbleSpacing

        RowLayout {
            width: column.width
            height: Math.max(Ui.Metrics.bubbleHeaderHeight, sourceLine.implicitHeight)
            spacing: Ui.Metrics.bubbleHeaderSpacing

            Ui.BrandTile {
                size: Ui.Metrics.bubbleBrandSize
                Layout.preferredWidth: Ui.Metrics.bubbleBrandSize
                Layout.preferredHeight: Ui.Metrics.bubbleBrandSize
            }
            // Takes every pixel the buttons leave, wraps onto a second line when they leave too few, and elides
            // only beyond that.
            Ui.PlainLabel {
                id: sourceLine
                Layout.fillWidth: true
                Layout.rightMargin: Ui.Metrics.bubbleHeaderGap
                text: root.viewModel.header.sourceLine
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                elide: Text.ElideRight
                maximumLineCount: Ui.Metrics.bubbleSourceLines
                color: Ui.Palette.textMuted
                font.family: Ui.Theme.fontFamily
                font.pixelSize: Ui.Metrics.bubbleNoteText
            }
            Ui.IconButton {
                visible: root.viewModel.derived.showsSourceActions && !root.viewModel.derived.isNativeInput
                icon.name: "volume2"
                label: Ui.L.text("action.speak")
                onClicked: root.viewModel.gestures.speak()
            }
            Ui.IconButton {
                visible: root.viewModel.derived.showsSourceActions
                icon.name: "copy"
                label: Ui.L.text("bubble.copySource")
                onClicked: root.viewModel.gestures.copy()
            }
            Ui.IconButton {
                visible: !root.notice
                icon.name: "maximize2"
                label: Ui.L.text("bubble.expand")
                tip: Ui.L.text("bubble.expand")
                onClicked: root.viewModel.gestures.maximize()
            }
            Ui.IconButton {
                icon.name: "pin"
                label: Ui.L.text("bubble.pin")
                active: root.viewModel.isPinned
                tip: root.viewModel.isPinned ? Ui.L.text("bubble.unpin") : Ui.L.text("bubble.pin.tip")
                onClicked: root.viewModel.gestures.togglePin()
            }
            Ui.IconButton {
                icon.name: "x"
                label: Ui.L.text("common.close")
                onClicked: root.viewModel.gestures.close()
            }
        }

        // The notice of a capture without text, with its buttons.
        Column {
            visible: root.notice
            width: column.width
            spacing: Ui.Metrics.bubbleSpacing
            Ui.PlainLabel {
                width: column.width
                wrapMode: Text.Wrap
                text: root.viewModel.header.notice
                color: Ui.Palette.text
                font.family: Ui.Theme.fontFamily
                font.pixelSize: Ui.Metrics.bubbleText
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
            Ui.VanButton {
                visible: root.viewModel.header.canRetake
                size: Ui.VanButton.Small
                text: Ui.L.text("bubble.retake")
                onClicked: root.viewModel.gestures.retake()
            }
            Ui.VanButton {
                visible: root.viewModel.header.opensSystemSettings
                kind: Ui.VanButton.Secondary
                size: Ui.VanButton.Small
                text: Ui.L.text("action.openSystemSettings")
                onClicked: root.viewModel.gestures.openSystemSettings()
            }
        }

        CaptureWorkView {
            id: work
            visible: !root.notice
            width: column.width
            viewModel: root.viewModel
            metrics: root.metrics
        }
    }
}
