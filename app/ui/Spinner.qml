import QtQuick
import Vantrop.Ui

// The turning progress mark: one full turn every 0.9 s, still when the desktop asks for reduced motion.
IconView {
    id: spinner

    icon: "loaderCircle"
    size: 14
    color: Palette.accent

    RotationAnimator on rotation {
        from: 0
        to: 360
        duration: 900
        loops: Animation.Infinite
        running: !Theme.reduceMotion
    }
}
