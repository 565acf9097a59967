import QtQuick
import QtQuick.Controls
import Vantrop.Ui as Ui

// A tool tip whose text is shown as plain text (the attached ToolTip's text is read as markup): for tips holding
// outside words. A child of the control it explains, shown while `visible`.
ToolTip {
    id: tip

    delay: Ui.Metrics.tooltipDelay
    contentItem: Ui.PlainLabel {
        text: tip.text
        font: tip.font
        wrapMode: Text.Wrap
        color: tip.palette.toolTipText
    }
}
