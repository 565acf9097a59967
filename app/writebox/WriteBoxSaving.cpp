/*
 * Stores the three conditions for saving. In each setter the return value of assign decides
 * whether the signals go out, so listeners can follow a single property or take the general signal
 * for all three.
 */
#include "app/writebox/WriteBoxSaving.h"

#include "core/foundation/Assign.h"

namespace vantrop {

WriteBoxSaving::WriteBoxSaving(QObject* parent) : QObject(parent) {}

void WriteBoxSaving::setQuickSaved(bool saved)
{
    if (assign(m_quickSaved, saved)) {
        Q_EMIT quickSavedChanged();
        Q_EMIT changed();
    }
}

void WriteBoxSaving::setKeepsLibrary(bool keeps)
{
    if (assign(m_keepsLibrary, keeps)) {
        Q_EMIT keepsLibraryChanged();
        Q_EMIT changed();
    }
}

void WriteBoxSaving::setSignedIn(bool signedIn)
{
    if (assign(m_signedIn, signedIn)) {
        Q_EMIT signedInChanged();
        Q_EMIT changed();
    }
}

} // namespace vantrop
