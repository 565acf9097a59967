/*
 * Stores how far a thread is in the notes; the setters do not touch each other's fields, so the
 * caller keeps the three values consistent.
 */
#include "app/ask/ChangeAskNotes.h"

#include "core/foundation/Assign.h"

namespace vantrop {

ChangeAskNotes::ChangeAskNotes(QObject* parent) : QObject(parent) {}

void ChangeAskNotes::setSavedTurns(int turns)
{
    if (assign(m_savedTurns, turns))
        Q_EMIT savedTurnsChanged();
}

void ChangeAskNotes::setAdding(bool adding)
{
    if (assign(m_adding, adding))
        Q_EMIT addingChanged();
}

void ChangeAskNotes::setAdded(bool added)
{
    if (assign(m_added, added))
        Q_EMIT addedChanged();
}

} // namespace vantrop
