// The save state of an entry: whether its translation is in the library, whether it was quick-saved, whether a save
// is in flight and which items' star requests are.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

// Main thread only; owned by its entry. Every published property has its NOTIFY signal; each change of
// savedToLibrary, quickSaved and saving also emits changed() once.
class AskEntrySaves : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by an ask entry")
    Q_PROPERTY(bool savedToLibrary READ savedToLibrary NOTIFY savedToLibraryChanged FINAL)
    Q_PROPERTY(bool quickSaved READ quickSaved NOTIFY quickSavedChanged FINAL)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged FINAL)
    Q_PROPERTY(bool starring READ starring NOTIFY starringChanged FINAL)
    // The items whose star request is in flight (starItem keys).
    Q_PROPERTY(QStringList starringItems READ starringItems NOTIFY starringChanged FINAL)
public:
    explicit AskEntrySaves(QObject* parent);

    bool savedToLibrary() const { return m_savedToLibrary; }
    void setSavedToLibrary(bool saved);
    bool quickSaved() const { return m_quickSaved; }
    void setQuickSaved(bool saved);
    // A translation save, a quick save or a save-all is in flight.
    bool saving() const { return m_saving; }
    void setSaving(bool saving);
    // The key of one starrable item: "best", a line's id text, "way:" or "term:" and the English text.
    enum class StarKind { best, line, way, term };
    static QString starItem(StarKind kind, const QString& name = QString());
    // Some star request is in flight; one per item at a time.
    bool starring() const { return !m_starring.isEmpty(); }
    Q_INVOKABLE bool isStarring(const QString& item) const { return m_starring.contains(item); }
    QStringList starringItems() const { return m_starring; }
    void setStarring(const QString& item, bool starring);

Q_SIGNALS:
    // Once for every change of savedToLibrary, quickSaved and saving.
    void changed();
    void savedToLibraryChanged();
    void quickSavedChanged();
    void savingChanged();
    void starringChanged();

private:
    void publish(bool& field, bool value, void (AskEntrySaves::*signal)());

    bool m_savedToLibrary = false;
    bool m_quickSaved = false;
    bool m_saving = false;
    QStringList m_starring;
};

} // namespace vantrop
