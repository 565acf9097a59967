#include "app/bubble/CaptureSaving.h"

#include "app/bubble/CaptureDerived.h"

namespace vantrop {

CaptureSaving::CaptureSaving(CaptureDerived* derived, QObject* parent) : QObject(parent), m_derived(derived) {}

void CaptureSaving::setSaving(bool saving)
{
    if (m_isSaving != saving) {
        m_isSaving = saving;
        Q_EMIT isSavingChanged();
        Q_EMIT m_derived->derivedChanged();
    }
}

void CaptureSaving::setKeepsLibrary(bool keeps)
{
    if (m_keepsLibrary != keeps) {
        m_keepsLibrary = keeps;
        Q_EMIT keepsLibraryChanged();
        Q_EMIT m_derived->derivedChanged();
    }
}

void CaptureSaving::setSignedIn(bool signedIn)
{
    if (m_signedIn != signedIn) {
        m_signedIn = signedIn;
        Q_EMIT signedInChanged();
        Q_EMIT m_derived->derivedChanged();
    }
}

} // namespace vantrop
