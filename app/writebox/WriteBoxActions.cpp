/*
 * Turns the loosely typed arguments of a QML call into typed values for the matching closure. In
 * the mode and scene setters a failed conversion drops the call, in a list only that entry.
 */
#include "app/writebox/WriteBoxActions.h"

#include "core/foundation/RawEnum.h"

namespace vantrop {

void WriteBoxActions::doSetMode(const QString& mode)
{
    const std::optional<WriteMode> chosen = fromRaw<WriteMode>(mode);
    if (chosen && setMode)
        setMode(*chosen);
}

void WriteBoxActions::doSetScene(const QString& scene)
{
    const std::optional<WriteScene> chosen = fromRaw<WriteScene>(scene);
    if (chosen && setScene)
        setScene(*chosen);
}

void WriteBoxActions::doKeep(const QVariantList& changes)
{
    if (!keep)
        return;
    QList<int> indexes;
    for (const QVariant& change : changes) {
        bool ok = false;
        const int index = change.toInt(&ok);
        if (ok)
            indexes.append(index);
    }
    // Called even when no entry converts; [0, "x", 2] arrives as 0 and 2.
    keep(std::move(indexes));
}

void WriteBoxActions::doStar(int change)
{
    if (star)
        star(change);
}

} // namespace vantrop
