// Whether a capture window may save: the library is kept (learning mode), a session is open, a save is under way.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

class CaptureDerived;

// Owned by the capture window's model; main thread only; only the controller writes it. Every property announces a
// real change only.
class CaptureSaving : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the capture window")
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY isSavingChanged FINAL)
    Q_PROPERTY(bool keepsLibrary READ keepsLibrary NOTIFY keepsLibraryChanged FINAL)
    // A session is open: saving is offered only then.
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged FINAL)
public:
    // Not saving, the library kept, signed in. A change announces `derived` (which must outlive this object)
    // changed as well.
    explicit CaptureSaving(CaptureDerived* derived, QObject* parent = nullptr);

    bool isSaving() const { return m_isSaving; }
    void setSaving(bool saving);
    bool keepsLibrary() const { return m_keepsLibrary; }
    void setKeepsLibrary(bool keeps);
    bool signedIn() const { return m_signedIn; }
    void setSignedIn(bool signedIn);

Q_SIGNALS:
    void isSavingChanged();
    void keepsLibraryChanged();
    void signedInChanged();

private:
    CaptureDerived* m_derived;
    bool m_isSaving = false;
    bool m_keepsLibrary = true;
    bool m_signedIn = true;
};

} // namespace vantrop
