/*
 * Derives what a thread's box shows from objects it does not own. ChangeAskSlot turns an entry and
 * an index into the current thread; ChangeAskPresenter turns a thread, a check model and the
 * learning flag into the notes row. Both hold their sources in QPointers, move their connections
 * when a source is replaced, and lead the signals into a refresh() that announces only a different
 * result.
 */
#include "app/ask/ChangeAskPresenter.h"

namespace vantrop {

ChangeAskPresenter::ChangeAskPresenter(QObject* parent) : QObject(parent) {}

void ChangeAskPresenter::setAsk(ChangeAsk* ask)
{
    if (ask == m_ask)
        return;
    // The old thread may live on after the switch, so its connections and those of its notes go
    // first; otherwise its signals would still reach this presenter.
    if (m_ask) {
        disconnect(m_ask, nullptr, this, nullptr);
        disconnect(m_ask->notes(), nullptr, this, nullptr);
    }
    m_ask = ask;
    if (m_ask) {
        for (const auto signal : {&ChangeAsk::turnsChanged, &ChangeAsk::pendingChanged})
            connect(m_ask, signal, this, &ChangeAskPresenter::refresh);
        for (const auto signal : {&ChangeAskNotes::savedTurnsChanged, &ChangeAskNotes::addedChanged})
            connect(m_ask->notes(), signal, this, &ChangeAskPresenter::refresh);
        // The QPointer already reads null when destroyed is emitted, so computeNotes() then gives
        // None.
        connect(m_ask, &QObject::destroyed, this, &ChangeAskPresenter::refresh);
    }
    Q_EMIT askChanged();
    refresh();
}

void ChangeAskPresenter::setCheck(WriteResultModel* check)
{
    if (check == m_check)
        return;
    if (m_check) {
        disconnect(m_check, nullptr, this, nullptr);
        disconnect(m_check->saves(), nullptr, this, nullptr);
    }
    m_check = check;
    if (m_check) {
        connect(m_check->saves(), &WriteSaves::keptChanged, this, &ChangeAskPresenter::refresh);
        connect(m_check, &QObject::destroyed, this, &ChangeAskPresenter::refresh);
    }
    Q_EMIT checkChanged();
    refresh();
}

void ChangeAskPresenter::setLearning(bool learning)
{
    if (learning == m_learning)
        return;
    m_learning = learning;
    Q_EMIT learningChanged();
    refresh();
}

ChangeAskPresenter::Notes ChangeAskPresenter::computeNotes() const
{
    if (!m_learning || !m_ask || !m_check || m_ask->hasPending() || !m_check->saves()->kept().contains(m_ask->index()))
        return Notes::None;
    // Unsaved turns come before the added flag: with 3 turns and 2 saved the row is Add even after
    // an earlier add, and with 3 saved the flag decides.
    if (!m_ask->unsavedMessages().isEmpty())
        return Notes::Add;
    return m_ask->notes()->added() ? Notes::Added : Notes::None;
}

void ChangeAskPresenter::refresh()
{
    const Notes notes = computeNotes();
    if (notes == m_notes)
        return;
    m_notes = notes;
    Q_EMIT notesChanged();
}

ChangeAskSlot::ChangeAskSlot(QObject* parent) : QObject(parent) {}

void ChangeAskSlot::setEntry(AskEntry* entry)
{
    if (entry == m_entry)
        return;
    if (m_entry)
        disconnect(m_entry->grammarCard()->changeAsks(), nullptr, this, nullptr);
    m_entry = entry;
    if (m_entry) {
        connect(m_entry->grammarCard()->changeAsks(), &ChangeAskModel::asksChanged, this, &ChangeAskSlot::refresh);
        connect(m_entry->grammarCard()->changeAsks(), &ChangeAskModel::generationChanged, this,
                &ChangeAskSlot::refresh);
    }
    Q_EMIT entryChanged();
    // The anchor is built from the entry and the index, so both setters announce it.
    Q_EMIT anchorIdChanged();
    refresh();
}

QString ChangeAskSlot::anchorId() const
{
    return m_entry ? ChangeAsk::anchorId(m_entry->id(), m_index) : QString();
}

void ChangeAskSlot::setIndex(int index)
{
    if (index == m_index)
        return;
    m_index = index;
    Q_EMIT indexChanged();
    Q_EMIT anchorIdChanged();
    refresh();
}

void ChangeAskSlot::refresh()
{
    ChangeAsk* ask = m_entry ? m_entry->grammarCard()->changeAsks()->find(m_index) : nullptr;
    if (ask == m_ask)
        return;
    m_ask = ask;
    Q_EMIT askChanged();
}

} // namespace vantrop
