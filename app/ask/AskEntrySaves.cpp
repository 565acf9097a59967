/*
 * The three flags share publish(), which emits the flag's own signal and then changed() when the
 * value differs. The list of starred items in flight has its own setter and emits
 * starringChanged() alone.
 */
#include "app/ask/AskEntrySaves.h"

#include "core/foundation/Assign.h"

namespace vantrop {

AskEntrySaves::AskEntrySaves(QObject* parent) : QObject(parent) {}

void AskEntrySaves::publish(bool& field, bool value, void (AskEntrySaves::*signal)())
{
    if (!assign(field, value))
        return;
    Q_EMIT(this->*signal)();
    Q_EMIT changed();
}

void AskEntrySaves::setSavedToLibrary(bool saved)
{
    publish(m_savedToLibrary, saved, &AskEntrySaves::savedToLibraryChanged);
}

void AskEntrySaves::setQuickSaved(bool saved)
{
    publish(m_quickSaved, saved, &AskEntrySaves::quickSavedChanged);
}

void AskEntrySaves::setSaving(bool saving)
{
    publish(m_saving, saving, &AskEntrySaves::savingChanged);
}

// The prefixes keep kinds apart: the English "go on" gives "way:go on" as a way and "term:go on"
// as a term.
QString AskEntrySaves::starItem(StarKind kind, const QString& name)
{
    switch (kind) {
    case StarKind::best:
        return QStringLiteral("best");
    case StarKind::line:
        return name;
    case StarKind::way:
        return QStringLiteral("way:") + name;
    case StarKind::term:
        return QStringLiteral("term:") + name;
    }
    return name;
}

void AskEntrySaves::setStarring(const QString& item, bool starring)
{
    // Adding a listed item or removing an absent one stops here, so the list holds no duplicates.
    if (starring == m_starring.contains(item))
        return;
    if (starring)
        m_starring.append(item);
    else
        m_starring.removeAll(item);
    Q_EMIT starringChanged();
}

} // namespace vantrop
