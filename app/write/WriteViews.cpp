/*
 * Turns the mode chips into plain maps that QML can read, after parsing the selected mode from its
 * raw string.
 */
#include "app/write/WriteViews.h"

#include "app/write/ModeChips.h"
#include "core/foundation/RawEnum.h"

#include <QVariantMap>

namespace vantrop {

WriteViews::WriteViews(QObject* parent) : QObject(parent) {}

QVariantList WriteViews::modeChips(bool foreign, const QString& selected) const
{
    const std::optional<WriteMode> mode = fromRaw<WriteMode>(selected);
    QVariantList entries;
    for (const ModeChip& chip : vantrop::modeChips(foreign, mode.value_or(WriteMode::fix))) {
        // With an unknown selection the chips were built for fix, so a chip's own mark counts only
        // when the string was parsed.
        entries.append(QVariantMap{{QStringLiteral("mode"), rawValue(chip.mode)},
                                   {QStringLiteral("labelKey"), chip.labelKey},
                                   {QStringLiteral("selected"), mode.has_value() && chip.selected}});
    }
    return entries;
}

} // namespace vantrop
