// What the box of one change-question thread shows beside the thread's own state: the notes row and its state.
#pragma once

#include "app/ask/AskEntry.h"
#include "app/ask/ChangeAsk.h"
#include "app/write/WriteResultModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

// Main thread only. `ChangeAskPresenter { ask: box.ask; check: box.check; learning: box.learning }`.
class ChangeAskPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantrop::ChangeAsk* ask READ ask WRITE setAsk NOTIFY askChanged FINAL)
    Q_PROPERTY(vantrop::WriteResultModel* check READ check WRITE setCheck NOTIFY checkChanged FINAL)
    Q_PROPERTY(bool learning READ learning WRITE setLearning NOTIFY learningChanged FINAL)
    // The notes row: None unless learning, the change is kept as a grammar note and nothing is pending; then Add
    // while the thread has unsaved turns, else Added after a successful add, else None.
    Q_PROPERTY(Notes notes READ notes NOTIFY notesChanged FINAL)
public:
    enum class Notes { None, Add, Added };
    Q_ENUM(Notes)

    explicit ChangeAskPresenter(QObject* parent = nullptr);

    ChangeAsk* ask() const { return m_ask; }
    void setAsk(ChangeAsk* ask);
    WriteResultModel* check() const { return m_check; }
    void setCheck(WriteResultModel* check);
    bool learning() const { return m_learning; }
    void setLearning(bool learning);
    Notes notes() const { return m_notes; }

Q_SIGNALS:
    void askChanged();
    void checkChanged();
    void learningChanged();
    void notesChanged();

private:
    Notes computeNotes() const;
    void refresh();

    QPointer<ChangeAsk> m_ask;
    QPointer<WriteResultModel> m_check;
    bool m_learning = true;
    Notes m_notes = Notes::None;
};

// Main thread only. `ChangeAskSlot { entry: card.entry; index: 3 }`: the entry's thread of that change, or null,
// following the threads as they come and go, and the thread view's scroll anchor.
class ChangeAskSlot : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantrop::AskEntry* entry READ entry WRITE setEntry NOTIFY entryChanged FINAL)
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged FINAL)
    Q_PROPERTY(vantrop::ChangeAsk* ask READ ask NOTIFY askChanged FINAL)
    // ChangeAsk::anchorId of the entry and the index; empty without an entry.
    Q_PROPERTY(QString anchorId READ anchorId NOTIFY anchorIdChanged FINAL)
public:
    explicit ChangeAskSlot(QObject* parent = nullptr);

    AskEntry* entry() const { return m_entry; }
    void setEntry(AskEntry* entry);
    int index() const { return m_index; }
    void setIndex(int index);
    ChangeAsk* ask() const { return m_ask; }
    QString anchorId() const;

Q_SIGNALS:
    void entryChanged();
    void indexChanged();
    void askChanged();
    void anchorIdChanged();

private:
    void refresh();

    QPointer<AskEntry> m_entry;
    int m_index = -1;
    QPointer<ChangeAsk> m_ask;
};

} // namespace vantrop
