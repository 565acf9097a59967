// Follow-up question threads about one result: one thread per kind of result, the shown one, its input.
#pragma once

#include "app/cards/FollowupActions.h"
#include "app/cards/FollowupThreadState.h"
#include "core/language/Followup.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <functional>
#include <optional>

namespace vantrop {

// The questions about one source text of one kind of result.
struct FollowupThread {
    QString source;                 // the context's source text; a thread never changes it
    QList<FollowupTurn> turns;      // answered questions, oldest first
    std::optional<QString> pending; // the question whose answer is awaited
    bool pendingFromMain = false;   // it came from the owner's main input
    std::optional<QUuid> pendingId; // its request; set and cleared with pending
    std::optional<QString> error;   // text of the last failed or off-topic question
    std::optional<QString> next;    // the server's suggested next question

    bool operator==(const FollowupThread&) const = default;
};

// The line under a thread.
struct FollowupStatusLine {
    QString text;
    bool isError = false;

    bool operator==(const FollowupStatusLine&) const = default;
};

// One answered question as the follow-up view shows it.
struct FollowupTurnItem {
    Q_GADGET
    QML_VALUE_TYPE(followupTurn)
    Q_PROPERTY(QString question MEMBER question FINAL)
    Q_PROPERTY(QString answer MEMBER answer FINAL)
    Q_PROPERTY(QStringList english MEMBER english FINAL)
    Q_PROPERTY(bool rewrite MEMBER rewrite FINAL)
    Q_PROPERTY(bool fromMain MEMBER fromMain FINAL)
public:
    QString question;
    QString answer;
    QStringList english;
    bool rewrite = false;
    bool fromMain = false;

    bool operator==(const FollowupTurnItem&) const = default;
};

// What the owner supplies. Every closure that refers back to the owner holds it weakly; an empty one has the
// default given beside it.
struct FollowupHooks {
    // The result questions are about now, or none (default: none).
    std::function<std::optional<FollowupContext>()> context;
    // Performs one question: the context, the turns answered before it, the question. Without it no question is
    // accepted.
    std::function<QCoro::Task<FollowupReply>(FollowupContext, QList<FollowupTurn>, QString)> ask;
    // Whether an English line of a rewrite answer may be written back (default: false).
    std::function<bool()> canReplace;
    // Called each time a question has been accepted.
    std::function<void()> onSent;
    // The largest number of answered questions of a thread for a context (default: 10).
    std::function<int(const FollowupContext&)> maxRounds;
    // Whether the view may offer "organize" (default: false).
    std::function<bool()> canOrganize;
    // The suggested first question of a thread without turns (default: none).
    std::function<std::optional<QString>()> firstQuestion;
};

// Main thread only. The owner fills in the hooks and actions after creating it and calls sync() whenever the result
// that the questions are about may have changed (and before sending from its own main input). current is
// refreshed after every change of the model and on sync().
class FollowupModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a capture or an ask entry")
    // The kind whose thread is shown; empty when none is.
    Q_PROPERTY(QString shownKind READ shownKindText NOTIFY shownKindChanged FINAL)
    Q_PROPERTY(QString input READ input WRITE setInput NOTIFY inputChanged FINAL)
    Q_PROPERTY(qreal inputHeight READ inputHeight WRITE setInputHeight NOTIFY inputHeightChanged FINAL)
    Q_PROPERTY(QString note READ noteText NOTIFY noteChanged FINAL)
    // The thread view's live text view; owners give it the keyboard focus.
    Q_PROPERTY(QQuickItem* textView READ textView WRITE setTextView NOTIFY textViewChanged FINAL)

    // What the follow-up view shows of the current thread.
    Q_PROPERTY(vantrop::FollowupThreadState* current READ current CONSTANT FINAL)
public:
    static constexpr int defaultMaxRounds = 10;

    explicit FollowupModel(QObject* parent = nullptr);
    ~FollowupModel() override;

    void setHooks(FollowupHooks hooks);
    // Replaces only the onSent hook (the owner's reaction to a sent question).
    void setOnSent(std::function<void()> onSent) { m_hooks.onSent = std::move(onSent); }
    void setActions(FollowupActions actions);
    const FollowupHooks& hooks() const { return m_hooks; }
    const FollowupActions& actions() const { return m_actions; }
    // The localisation key of the limit message (default "followup.limit"); it receives "max".
    void setLimitKey(QString key);
    const QString& limitKey() const { return m_limitKey; }

    // ---- published state ----
    const QHash<QString, FollowupThread>& threads() const { return m_threads; }
    const std::optional<QString>& shownKind() const { return m_shownKind; }
    QString shownKindText() const { return m_shownKind.value_or(QString()); }
    const QString& input() const { return m_input; }
    void setInput(const QString& input);
    qreal inputHeight() const { return m_inputHeight; }
    void setInputHeight(qreal height);
    const std::optional<QString>& note() const { return m_note; }
    QString noteText() const { return m_note.value_or(QString()); }
    // The owner's informational line; the model only clears it.
    void setNote(std::optional<QString> note);
    QQuickItem* textView() const { return m_textView; }
    void setTextView(QQuickItem* view);

    // ---- operations ----
    // The thread stored under shownKind; none when no kind is shown or it has no thread.
    std::optional<FollowupThread> currentThread() const;
    // Aligns the threads and shownKind with context(): a kind whose source text changed gets a fresh thread.
    void sync();
    // Accepts a question (used unchanged) into the shown thread and starts its request; false, changing nothing,
    // when it is empty, there is no ask hook, no context, no shown thread, a pending question or the limit.
    bool send(const QString& question, bool fromMain);
    // Removes an answered turn (clearing next) or, at the index equal to the number of turns, the pending question
    // (its request becomes stale) of the shown thread and returns its question; none for any other index.
    std::optional<QString> takeTurn(int index);
    // The current thread has as many turns as maxRounds(context) (10 without a context).
    bool limitReached() const;
    // maxRounds of the current context (10 without a context or hook).
    int roundsLimit() const { return maxRounds(context()); }
    // The first question or next of an open thread, trimmed; none while pending, after an error or at the limit.
    std::optional<QString> suggestion() const;
    // What a submit sends: the trimmed input, else the suggestion, else "".
    QString questionText() const;
    // A current thread, nothing pending, below the limit and a question text.
    bool canSend() const;
    // With an empty (not merely blank) input and a suggestion, the suggestion becomes the input: true.
    Q_INVOKABLE bool acceptSuggestion();
    // Thinking while pending, else the error, else the limit message, else the note; none without a thread.
    std::optional<FollowupStatusLine> statusLine() const;

    FollowupThreadState* current() const { return m_current; }

    // ---- gestures of the follow-up view (its owner forwards the view's signals to them) ----
    // Sends questionText() from the thread's own input; empties the input when it was accepted.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void copy(const QString& line);
    Q_INVOKABLE void replace(const QString& line);
    Q_INVOKABLE void close();
    // The commandReturn action, or submit() without one.
    Q_INVOKABLE void commandReturn();
    Q_INVOKABLE void organize();
    Q_INVOKABLE void standalone(int index);

Q_SIGNALS:
    void threadsChanged();
    void shownKindChanged();
    void inputChanged();
    void inputHeightChanged();
    void noteChanged();
    void textViewChanged();

private:
    struct Request;

    static QCoro::Task<> run(QPointer<FollowupModel> self, Request request);
    void apply(const Request& request, std::optional<FollowupReply> reply, std::optional<QString> error);
    void finishPending(const Request& request, std::optional<QString> error, bool restoreQuestion);
    std::optional<FollowupContext> context() const;
    int maxRounds(const std::optional<FollowupContext>& context) const;
    void storeThread(const QString& kind, FollowupThread thread);
    void setShownKind(std::optional<QString> kind);

    QHash<QString, FollowupThread> m_threads;
    std::optional<QString> m_shownKind;
    QString m_input;
    qreal m_inputHeight = 30;
    std::optional<QString> m_note;
    QPointer<QQuickItem> m_textView;
    FollowupHooks m_hooks;
    FollowupActions m_actions;
    QString m_limitKey = QStringLiteral("followup.limit");
    FollowupThreadState* m_current;
};

} // namespace vantrop
