import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Ask

// A dashed horizontal rule, one pixel high, as wide as it is made.
DashedStroke {
    implicitHeight: Ui.Metrics.borderWidth
    color: Ui.Palette.border
    dash: AskCardMetrics.dash
    gap: AskCardMetrics.dash
}
