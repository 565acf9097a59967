// Questions about single grammar changes: one thread per change of a grammar entry, the per-entry container of
// threads and the actions of a thread view.
#pragma once

#include "app/ask/ChangeAskNotes.h"
#include "core/writing/GrammarMessage.h"
#include "core/writing/WriteResult.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace vantrop {

// Main thread only. The thread of questions about the change at `index` of an entry's check result.
class ChangeAsk : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the entry's change-question model")
    Q_PROPERTY(int index READ index CONSTANT FINAL)
    Q_PROPERTY(QString before READ before CONSTANT FINAL)
    Q_PROPERTY(QString after READ after CONSTANT FINAL)
    Q_PROPERTY(QString input READ input WRITE setInput NOTIFY inputChanged FINAL)
    Q_PROPERTY(qreal inputHeight READ inputHeight WRITE setInputHeight NOTIFY inputHeightChanged FINAL)
    // {question, answer} each, oldest first.
    Q_PROPERTY(QVariantList turns READ turnItems NOTIFY turnsChanged FINAL)
    Q_PROPERTY(int turnCount READ turnCount NOTIFY turnsChanged FINAL)
    Q_PROPERTY(bool hasPending READ hasPending NOTIFY pendingChanged FINAL)
    Q_PROPERTY(QString pending READ pendingText NOTIFY pendingChanged FINAL)
    Q_PROPERTY(bool hasFailure READ hasFailure NOTIFY failureChanged FINAL)
    Q_PROPERTY(QString failure READ failureText NOTIFY failureChanged FINAL)
    Q_PROPERTY(int roundsMax READ roundsMax NOTIFY roundsMaxChanged FINAL)
    Q_PROPERTY(vantrop::ChangeAskNotes* notes READ notes CONSTANT FINAL)
    Q_PROPERTY(QQuickItem* textView READ textView WRITE setTextView NOTIFY textViewChanged FINAL)
    // Derived from the fields above; announced with any of their changes.
    Q_PROPERTY(QString defaultQuestion READ defaultQuestion NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool canSend READ canSend NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool limitReached READ limitReached NOTIFY stateChanged FINAL)
public:
    static constexpr int initialRoundsMax = 50;
    static constexpr qreal initialInputHeight = 30;

    // One answered question: the user's message and the assistant's.
    struct Turn {
        GrammarMessage question;
        GrammarMessage answer;

        bool operator==(const Turn&) const = default;
    };

    // `before` and `after` are trimmed of white space and line breaks.
    ChangeAsk(int index, const QString& before, const QString& after, QObject* parent = nullptr);

    // "ask.change." + the entry's id in upper case + "." + the change index: the thread view's scroll anchor.
    static QString anchorId(const QUuid& entry, int index);

    int index() const { return m_index; }
    const QString& before() const { return m_before; }
    const QString& after() const { return m_after; }
    const QString& input() const { return m_input; }
    void setInput(const QString& input);
    qreal inputHeight() const { return m_inputHeight; }
    void setInputHeight(qreal height);
    const QList<Turn>& turns() const { return m_turns; }
    QVariantList turnItems() const;
    int turnCount() const { return static_cast<int>(m_turns.size()); }
    const std::optional<QString>& pending() const { return m_pending; }
    void setPending(std::optional<QString> question);
    bool hasPending() const { return m_pending.has_value(); }
    QString pendingText() const { return m_pending.value_or(QString()); }
    const std::optional<QString>& failure() const { return m_failure; }
    void setFailure(std::optional<QString> text);
    bool hasFailure() const { return m_failure.has_value(); }
    QString failureText() const { return m_failure.value_or(QString()); }
    int roundsMax() const { return m_roundsMax; }
    void setRoundsMax(int rounds);
    ChangeAskNotes* notes() const { return m_notes; }
    QQuickItem* textView() const { return m_textView; }
    void setTextView(QQuickItem* view);

    // The suggested first question, by the kind of change (added, removed, replaced).
    QString defaultQuestion() const;
    // The default question and the Tab hint while the thread is empty, else the follow-up placeholder.
    QString placeholder() const;
    // The trimmed input; when empty, the default question before the first turn and "" after it.
    QString question() const;
    // Nothing pending, turns below roundsMax, a non-empty question.
    bool canSend() const;
    bool limitReached() const { return m_turns.size() >= m_roundsMax; }
    // Every turn flattened: question, answer, question, answer, ...
    QList<GrammarMessage> messages() const;
    // The turns after the notes' first savedTurns, flattened the same way.
    QList<GrammarMessage> unsavedMessages() const;
    // Tab: an empty input of an empty thread becomes the default question (true: the key is taken).
    Q_INVOKABLE bool fillDefaultQuestion();
    // Appends the turn of a question and its reply; a reply's roundsMax of at least 1 becomes the limit.
    void record(const QString& question, const GrammarAskReply& reply);

Q_SIGNALS:
    void inputChanged();
    void inputHeightChanged();
    void turnsChanged();
    void pendingChanged();
    void failureChanged();
    void roundsMaxChanged();
    void textViewChanged();
    void stateChanged();

private:
    int m_index;
    QString m_before;
    QString m_after;
    QString m_input;
    qreal m_inputHeight = initialInputHeight;
    QList<Turn> m_turns;
    std::optional<QString> m_pending;
    std::optional<QString> m_failure;
    int m_roundsMax = initialRoundsMax;
    ChangeAskNotes* m_notes;
    QPointer<QQuickItem> m_textView;
};

// Main thread only. The change-question threads of one entry by change index, the writing-record ids of the kept
// changes, and the generation that asynchronous thread results are checked against.
class ChangeAskModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by an ask entry")
    Q_PROPERTY(int generation READ generation NOTIFY generationChanged FINAL)
public:
    explicit ChangeAskModel(QObject* parent = nullptr);

    const QHash<int, ChangeAsk*>& asks() const { return m_asks; }
    // The thread stored under the index, made from the change on first use.
    ChangeAsk* ask(int index, const WriteChange& change);
    // The thread stored under the index, or null.
    Q_INVOKABLE vantrop::ChangeAsk* find(int index) const { return m_asks.value(index, nullptr); }

    const QHash<int, QString>& recordIds() const { return m_recordIds; }
    void setRecordId(int index, const QString& id) { m_recordIds.insert(index, id); }
    void removeRecordId(int index) { m_recordIds.remove(index); }

    int generation() const { return m_generation; }

    // For each index in order, the messages of its thread; an index without a thread gives nothing.
    QList<GrammarMessage> messages(const QList<int>& indices) const;
    // No threads (announced only when there were some), no record ids, generation + 1. The old threads are deleted
    // later, so a view or task still holding one sees it go.
    void reset();

Q_SIGNALS:
    void asksChanged();
    void generationChanged();

private:
    QHash<int, ChangeAsk*> m_asks;
    QHash<int, QString> m_recordIds;
    int m_generation = 0;
};

// What a change-question view can do; the capture window builds it per entry. Every closure holds the window weakly.
struct ChangeAskActions {
    std::function<void(ChangeAsk*)> send;
    std::function<void(ChangeAsk*)> addToNotes;
    std::function<void()> escape;
};

} // namespace vantrop
