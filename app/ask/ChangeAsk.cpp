/*
 * Keeps the question threads of one grammar entry by change index and works out what each thread
 * can send next. question() and canSend() derive the text and the permission from the input, the
 * turns, the pending question and the limit; record() then appends the answered turn. record()
 * touches neither the input nor the pending question, so the caller clears those. reset() drops
 * the threads and raises the generation.
 */
#include "app/ask/ChangeAsk.h"

#include "app/ui/LanguageWatch.h"
#include "core/foundation/Assign.h"
#include "core/foundation/L.h"

#include <QVariantMap>

namespace vantrop {

namespace {

QString newMessageId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

} // namespace

ChangeAsk::ChangeAsk(int index, const QString& before, const QString& after, QObject* parent)
    : QObject(parent), m_index(index), m_before(before.trimmed()), m_after(after.trimmed()),
      m_notes(new ChangeAskNotes(this))
{
    // The derived properties follow every field they read.
    for (auto signal :
         {&ChangeAsk::inputChanged, &ChangeAsk::turnsChanged, &ChangeAsk::pendingChanged, &ChangeAsk::roundsMaxChanged})
        connect(this, signal, this, &ChangeAsk::stateChanged);
    // The default question and the placeholder are built in the interface language.
    connect(&LanguageWatch::shared(), &LanguageWatch::languageChanged, this, &ChangeAsk::stateChanged);
}

QString ChangeAsk::anchorId(const QUuid& entry, int index)
{
    return QStringLiteral("ask.change.") + entry.toString(QUuid::WithoutBraces).toUpper() + u'.' +
           QString::number(index);
}

void ChangeAsk::setInput(const QString& input)
{
    if (assign(m_input, input))
        Q_EMIT inputChanged();
}

void ChangeAsk::setInputHeight(qreal height)
{
    if (assign(m_inputHeight, height))
        Q_EMIT inputHeightChanged();
}

QVariantList ChangeAsk::turnItems() const
{
    QVariantList items;
    for (const Turn& turn : m_turns) {
        items.append(QVariantMap{{QStringLiteral("question"), turn.question.content},
                                 {QStringLiteral("answer"), turn.answer.content}});
    }
    return items;
}

void ChangeAsk::setPending(std::optional<QString> question)
{
    if (assign(m_pending, std::move(question)))
        Q_EMIT pendingChanged();
}

void ChangeAsk::setFailure(std::optional<QString> text)
{
    if (assign(m_failure, std::move(text)))
        Q_EMIT failureChanged();
}

void ChangeAsk::setRoundsMax(int rounds)
{
    if (assign(m_roundsMax, rounds))
        Q_EMIT roundsMaxChanged();
}

void ChangeAsk::setTextView(QQuickItem* view)
{
    if (m_textView == view)
        return;
    m_textView = view;
    Q_EMIT textViewChanged();
}

QString ChangeAsk::defaultQuestion() const
{
    // Both texts were trimmed on construction, so a side of only white space counts as missing
    // here; with both sides empty the change reads as added.
    if (m_before.isEmpty())
        return L::text(QStringLiteral("ask.change.q.added"), {{QStringLiteral("after"), m_after}});
    if (m_after.isEmpty())
        return L::text(QStringLiteral("ask.change.q.removed"), {{QStringLiteral("before"), m_before}});
    return L::text(QStringLiteral("ask.change.q.changed"), {{QStringLiteral("after"), m_after}});
}

QString ChangeAsk::placeholder() const
{
    if (m_turns.isEmpty() && !m_pending)
        return defaultQuestion() + u' ' + L::text(QStringLiteral("ask.change.tabHint"));
    return L::text(QStringLiteral("followup.placeholder"));
}

QString ChangeAsk::question() const
{
    const QString typed = m_input.trimmed();
    if (!typed.isEmpty())
        return typed;
    return m_turns.isEmpty() ? defaultQuestion() : QString();
}

bool ChangeAsk::canSend() const
{
    // With the initial limit of 50, a question can still go out at 49 turns but not at 50. An
    // empty input passes before the first turn, because question() then supplies the default.
    return !m_pending && m_turns.size() < m_roundsMax && !question().isEmpty();
}

QList<GrammarMessage> ChangeAsk::messages() const
{
    QList<GrammarMessage> all;
    for (const Turn& turn : m_turns) {
        all.append(turn.question);
        all.append(turn.answer);
    }
    return all;
}

QList<GrammarMessage> ChangeAsk::unsavedMessages() const
{
    QList<GrammarMessage> unsaved;
    // With 3 turns and 1 saved, i takes 1 and 2 and four messages result. The clamp keeps a
    // negative count from indexing before the list; a count past the end gives none.
    for (qsizetype i = qMax(0, m_notes->savedTurns()); i < m_turns.size(); ++i) {
        unsaved.append(m_turns.at(i).question);
        unsaved.append(m_turns.at(i).answer);
    }
    return unsaved;
}

bool ChangeAsk::fillDefaultQuestion()
{
    // Unlike question(), this does not trim: an input of blanks is kept and the call returns
    // false.
    if (!m_input.isEmpty() || !m_turns.isEmpty() || m_pending)
        return false;
    setInput(defaultQuestion());
    return true;
}

void ChangeAsk::record(const QString& question, const GrammarAskReply& reply)
{
    // These numbers count changes from 1, so the thread of index 0 falls back to {1} when the
    // reply names no focus.
    const QList<int> own{m_index + 1};
    Turn turn{GrammarMessage{newMessageId(), GrammarMessage::user, question, own},
              GrammarMessage{newMessageId(), GrammarMessage::assistant, reply.answer,
                             reply.focus.isEmpty() ? own : reply.focus}};
    m_turns.append(std::move(turn));
    Q_EMIT turnsChanged();
    // Runs after turnsChanged, so a direct listener of that signal still reads the old limit. A
    // value below 1, such as 0, leaves the limit as it was.
    if (reply.roundsMax >= 1)
        setRoundsMax(static_cast<int>(reply.roundsMax));
}

ChangeAskModel::ChangeAskModel(QObject* parent) : QObject(parent) {}

ChangeAsk* ChangeAskModel::ask(int index, const WriteChange& change)
{
    if (ChangeAsk* existing = m_asks.value(index, nullptr))
        return existing;
    auto* made = new ChangeAsk(index, change.from, change.to, this);
    m_asks.insert(index, made);
    Q_EMIT asksChanged();
    return made;
}

QList<GrammarMessage> ChangeAskModel::messages(const QList<int>& indices) const
{
    QList<GrammarMessage> all;
    for (int index : indices) {
        if (const ChangeAsk* ask = m_asks.value(index, nullptr))
            all.append(ask->messages());
    }
    return all;
}

void ChangeAskModel::reset()
{
    if (!m_asks.isEmpty()) {
        // The map is emptied before asksChanged, so find() gives its listeners null. Deletion
        // waits for the event loop: the QPointer in ChangeAskSlot still holds the old thread
        // during the signal, and its refresh() therefore sees a difference and announces the null.
        const QHash<int, ChangeAsk*> old = std::exchange(m_asks, {});
        for (ChangeAsk* ask : old)
            ask->deleteLater();
        Q_EMIT asksChanged();
    }
    m_recordIds.clear();
    ++m_generation;
    Q_EMIT generationChanged();
}

} // namespace vantrop
