import QtQuick
import Vantrop.Settings

// The explanation dimensions as chips that wrap onto new rows: "meaning" is locked on, every other one turns on or
// off and is stored at once. Binds and forwards.
FlowLayout {
    id: flow

    required property SettingsModel model

    spacing: SettingsMetrics.chipSpacing

    Repeater {
        model: flow.model.explanation.explainDimensions
        delegate: DimensionChip {
            required property var modelData
            // The delegate's own view of the flow (a delegate reaches outside ids only through it).
            readonly property SettingsModel settings: flow.model // qmllint disable unqualified

            label: modelData.label
            locked: modelData.key === "meaning"
            on: locked || settings.explanation.dimensions.indexOf(modelData.key) >= 0
            onFlip: settings.explanation.setDimension(modelData.key, !on)
        }
    }
}
