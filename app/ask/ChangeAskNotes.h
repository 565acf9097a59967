// How far a change-question thread is in the grammar notes: the turns stored there, an add in flight, added.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

// Main thread only; owned by its thread. Every property has its NOTIFY signal.
class ChangeAskNotes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a change-question thread")
    Q_PROPERTY(int savedTurns READ savedTurns NOTIFY savedTurnsChanged FINAL)
    Q_PROPERTY(bool adding READ adding NOTIFY addingChanged FINAL)
    Q_PROPERTY(bool added READ added NOTIFY addedChanged FINAL)
public:
    explicit ChangeAskNotes(QObject* parent);

    // The first turns of the thread that the notes hold.
    int savedTurns() const { return m_savedTurns; }
    void setSavedTurns(int turns);
    bool adding() const { return m_adding; }
    void setAdding(bool adding);
    bool added() const { return m_added; }
    void setAdded(bool added);

Q_SIGNALS:
    void savedTurnsChanged();
    void addingChanged();
    void addedChanged();

private:
    int m_savedTurns = 0;
    bool m_adding = false;
    bool m_added = false;
};

} // namespace vantrop
