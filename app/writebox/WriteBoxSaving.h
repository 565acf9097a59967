// Whether a writing box may save: the library is kept (learning mode), a session is open, the quick save is done.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

// Owned by the writing box's model; main thread only; only the controllers write it. Every setter emits only on a
// real change, and then `changed` after its own signal.
class WriteBoxSaving : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the writing box's model")
    Q_PROPERTY(bool quickSaved READ quickSaved NOTIFY quickSavedChanged FINAL)
    Q_PROPERTY(bool keepsLibrary READ keepsLibrary NOTIFY keepsLibraryChanged FINAL)
    // A session is open: saving is offered only then.
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged FINAL)
public:
    // Not quick-saved, the library kept, signed in.
    explicit WriteBoxSaving(QObject* parent = nullptr);

    bool quickSaved() const { return m_quickSaved; }
    void setQuickSaved(bool saved);
    bool keepsLibrary() const { return m_keepsLibrary; }
    void setKeepsLibrary(bool keeps);
    bool signedIn() const { return m_signedIn; }
    void setSignedIn(bool signedIn);

Q_SIGNALS:
    void quickSavedChanged();
    void keepsLibraryChanged();
    void signedInChanged();
    // After every change of a property.
    void changed();

private:
    bool m_quickSaved = false;
    bool m_keepsLibrary = true;
    bool m_signedIn = true;
};

} // namespace vantrop
