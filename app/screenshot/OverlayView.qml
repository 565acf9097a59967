import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Screenshot

// One monitor's frozen picture, dimmed, with the marked text undimmed inside an accent outline and the hint at
// the top.
Item {
    id: root

    required property OverlayModel model

    Image {
        anchors.fill: parent
        source: root.model.imageSource
        fillMode: Image.Stretch
        smooth: true
    }

    Rectangle {
        anchors.fill: parent
        color: Ui.Palette.screenshot.dim
    }

    // The outline: the highlight grown by the line's width, drawn first so that the picture covers its inner half.
    Repeater {
        model: root.model.region
        Rectangle {
            required property rect modelData
            x: modelData.x - ShotMetrics.outline / 2
            y: modelData.y - ShotMetrics.outline / 2
            width: modelData.width + ShotMetrics.outline
            height: modelData.height + ShotMetrics.outline
            color: Ui.Palette.accent
        }
    }

    Repeater {
        model: root.model.region
        Item {
            id: window
            required property rect modelData
            // The delegate's own view of the monitor (a delegate reaches outside ids only through these).
            readonly property size monitor: Qt.size(root.width, root.height) // qmllint disable unqualified
            readonly property url picture: root.model.imageSource // qmllint disable unqualified
            x: modelData.x
            y: modelData.y
            width: modelData.width
            height: modelData.height
            clip: true

            Image {
                x: -window.x
                y: -window.y
                width: window.monitor.width
                height: window.monitor.height
                source: window.picture
                fillMode: Image.Stretch
                smooth: true
            }
        }
    }

    HintPill {
        objectName: "hint"
        recognizing: root.model.recognizing
        wordCount: root.model.wordCount
        maxWidth: root.width - ShotMetrics.hintInset
        x: Math.round((root.width - width) / 2)
        y: ShotMetrics.hintTop
    }
}
