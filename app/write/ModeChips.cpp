/*
 * Builds the chip list by walking one fixed table of modes and label keys, so the chips come out
 * in the table's order.
 */
#include "app/write/ModeChips.h"

namespace vantrop {

QList<ModeChip> modeChips(bool foreign, WriteMode selected)
{
    // Fix gets no chip for a foreign text, so a selected fix is mapped to natural first; without
    // that no chip would come out selected.
    const WriteMode shown = foreign && selected == WriteMode::fix ? WriteMode::natural : selected;
    const QList<std::pair<WriteMode, QString>> entries{
        {WriteMode::fix, QStringLiteral("write.mode.fix")},
        {WriteMode::natural,
         foreign ? QStringLiteral("write.mode.natural.fromForeign") : QStringLiteral("write.mode.natural")},
        {WriteMode::formal, QStringLiteral("write.mode.formal")},
        {WriteMode::friendly, QStringLiteral("write.mode.friendly")},
        {WriteMode::concise, QStringLiteral("write.mode.concise")},
    };
    QList<ModeChip> chips;
    for (const auto& [mode, key] : entries) {
        if (foreign && mode == WriteMode::fix)
            continue;
        chips.append({mode, key, mode == shown});
    }
    return chips;
}

} // namespace vantrop
