import QtQuick
import Vantrop.Ui as Ui

// The turning progress mark: one full turn every 0.9 s, still when the desktop asks for reduced motion.
Ui.IconView {
    id: spinner

    icon: "loaderCircle"
    size: Ui.Metrics.spinnerSize
    color: Ui.Palette.accent

    readonly property bool turning: turn.running

    RotationAnimator on rotation {
        id: turn
        from: 0
        to: 360
        duration: Ui.Metrics.spinnerTurn
        loops: Animation.Infinite
        // Decided when the spinner comes on screen; nothing stops it later.
        running: false
    }

    Component.onCompleted: {
        if (!Ui.Theme.reduceMotion)
            turn.running = true
    }
}
