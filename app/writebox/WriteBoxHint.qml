import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Write as Write
import Vantrop.Writebox

// Key hints in pieces that wrap only between pieces; key names are shown as key caps. One accessibility element.
Write.WrapLayout {
    id: hint

    // Pieces, each a list of runs {text, key} (WriteBoxModel.hintItems).
    required property var pieces

    spacing: WriteBoxMetrics.hintSpacing
    lineSpacing: WriteBoxMetrics.hintLineSpacing

    Accessible.role: Accessible.StaticText
    Accessible.name: {
        let all = ""
        for (const piece of hint.pieces) {
            for (const run of piece)
                all += run.text
            all += " "
        }
        return all.trim()
    }

    Repeater {
        model: hint.pieces
        delegate: Text {
            required property var modelData
            textFormat: Text.StyledText // markup: ours, around key names and texts escaped above
            text: {
                let shown = ""
                for (const run of modelData) {
                    const plain = run.text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
                    shown += run.key ? "<font face=\"monospace\" color=\"" + Ui.Palette.textSecondary + "\">"
                                       + plain + "</font>"
                                     : plain
                }
                return shown
            }
            color: Ui.Palette.textMuted
            font.family: Ui.Theme.fontFamily
            font.pixelSize: WriteBoxMetrics.hintText
        }
    }
}
