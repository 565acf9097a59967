/*
 * Keeps follow-up conversations, one thread per kind, each tied to the source text it was started
 * for. sync() selects the thread that fits the present context; submit() and send() then mark a
 * question as pending in it and start run(), whose outcome goes through apply() and
 * finishPending() back into the thread. Threads are read as copies and written back with
 * storeThread(). Since the context may change while an answer is under way, each request carries
 * its kind, source and id, and the answer is recorded only where all three still match.
 */
#include "app/cards/FollowupModel.h"

#include "core/api/ApiError.h"
#include "core/foundation/Async.h"
#include "core/foundation/Errors.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"

#include <utility>

namespace vantrop {

// One question on its way: where its answer belongs and what to ask with.
struct FollowupModel::Request {
    // Kind and source together name the thread the answer belongs to; the kind alone would also
    // match a thread begun later for another source text.
    QString kind;
    QString source;
    QString question;
    bool fromMain = false;
    // Compared with the thread's pendingId, so a question that was taken back or replaced no
    // longer receives its answer.
    QUuid id;
    FollowupContext context;
    QList<FollowupTurn> turns; // answered before the question
    // Held by the request itself, so new hooks set during the wait do not affect a question
    // already sent.
    decltype(FollowupHooks::ask) ask;
};

namespace {

QString text(const char* key, const L::Args& args = {})
{
    return L::text(QString::fromLatin1(key), args);
}

} // namespace

FollowupModel::FollowupModel(QObject* parent) : QObject(parent), m_current(new FollowupThreadState(*this)) {}

FollowupModel::~FollowupModel() = default;

void FollowupModel::setHooks(FollowupHooks hooks)
{
    m_hooks = std::move(hooks);
    // What may be asked, the suggestion and the round limit all derive from the hooks, so the
    // shown state is computed again.
    m_current->refresh();
}

void FollowupModel::setActions(FollowupActions actions)
{
    m_actions = std::move(actions);
    m_current->refresh();
}

void FollowupModel::setLimitKey(QString key)
{
    m_limitKey = std::move(key);
    m_current->refresh();
}

void FollowupModel::setInput(const QString& input)
{
    if (m_input == input)
        return;
    m_input = input;
    Q_EMIT inputChanged();
    m_current->refresh();
}

void FollowupModel::setInputHeight(qreal height)
{
    if (m_inputHeight == height)
        return;
    m_inputHeight = height;
    Q_EMIT inputHeightChanged();
}

void FollowupModel::setNote(std::optional<QString> note)
{
    if (m_note == note)
        return;
    m_note = std::move(note);
    Q_EMIT noteChanged();
    m_current->refresh();
}

void FollowupModel::setTextView(QQuickItem* view)
{
    if (m_textView == view)
        return;
    m_textView = view;
    Q_EMIT textViewChanged();
}

std::optional<FollowupContext> FollowupModel::context() const
{
    return m_hooks.context ? m_hooks.context() : std::nullopt;
}

// The limit may depend on the context, so the hook is asked only when there is one; otherwise the
// default applies.
int FollowupModel::maxRounds(const std::optional<FollowupContext>& context) const
{
    if (!context)
        return defaultMaxRounds;
    return m_hooks.maxRounds ? m_hooks.maxRounds(*context) : defaultMaxRounds;
}

// Returns a copy: changing it has no effect until it is passed to storeThread(). There is none
// before sync() has chosen a kind.
std::optional<FollowupThread> FollowupModel::currentThread() const
{
    if (!m_shownKind)
        return std::nullopt;
    const auto found = m_threads.constFind(*m_shownKind);
    if (found == m_threads.cend())
        return std::nullopt;
    return *found;
}

void FollowupModel::storeThread(const QString& kind, FollowupThread thread)
{
    const auto found = m_threads.constFind(kind);
    // An unchanged thread is not stored again, so threadsChanged is emitted only for a real
    // difference.
    if (found != m_threads.cend() && *found == thread)
        return;
    m_threads.insert(kind, std::move(thread));
    Q_EMIT threadsChanged();
}

void FollowupModel::setShownKind(std::optional<QString> kind)
{
    if (m_shownKind == kind)
        return;
    m_shownKind = std::move(kind);
    Q_EMIT shownKindChanged();
}

// Must run after the context changes, because send() and the derived values work on the kind
// chosen here.
void FollowupModel::sync()
{
    const std::optional<FollowupContext> now = context();
    if (!now) {
        // Only the selection is cleared. The threads stay, so coming back to the same kind and
        // source shows the earlier turns again.
        setShownKind(std::nullopt);
        m_current->refresh();
        return;
    }
    const auto found = m_threads.constFind(now->kind);
    // A thread belongs to one source text. For another source it is replaced by an empty one,
    // which also drops its pending question; finishPending() deals with that question when its
    // request fails.
    if (found == m_threads.cend() || found->source != now->source) {
        FollowupThread fresh;
        fresh.source = now->source;
        storeThread(now->kind, std::move(fresh));
    }
    if (m_shownKind != now->kind) {
        // The thread is stored before the kind is announced, so a receiver of shownKindChanged
        // finds it. A note belongs to the kind shown before and goes.
        setShownKind(now->kind);
        setNote(std::nullopt);
    }
    m_current->refresh();
}

// Returns false without changing anything when the question cannot be sent. A thread has one
// pending question at most, and only answered turns count towards the limit: with a limit of 5,
// four turns still allow a question and five do not.
bool FollowupModel::send(const QString& question, bool fromMain)
{
    if (question.isEmpty() || !m_hooks.ask)
        return false;
    const std::optional<FollowupContext> now = context();
    if (!now)
        return false;
    std::optional<FollowupThread> thread = currentThread();
    if (!thread || thread->pending || thread->turns.size() >= maxRounds(now))
        return false;

    // The turns are copied before the question is marked pending, so the request gets the answered
    // history and the new question separately.
    Request request{.kind = *m_shownKind,
                    .source = thread->source,
                    .question = question,
                    .fromMain = fromMain,
                    .id = QUuid::createUuid(),
                    .context = *now,
                    .turns = thread->turns,
                    .ask = m_hooks.ask};
    thread->pending = question;
    thread->pendingFromMain = fromMain;
    thread->pendingId = request.id;
    thread->error.reset();
    // The pending id has to be stored before the task starts, as apply() recognises the answer by
    // it.
    storeThread(request.kind, std::move(*thread));
    setNote(std::nullopt);
    if (m_hooks.onSent)
        m_hooks.onSent();
    m_current->refresh();

    QPointer<FollowupModel> self(this);
    spawnOnMain(this, [self, request = std::move(request)]() mutable { return run(self, std::move(request)); });
    return true;
}

// Static and owning its request, so it can finish after the model is gone. Each way out of the try
// block leaves either a reply or an error text. The specific handlers come before the one for
// std::exception because the first match wins; only failures outside those two types are logged.
QCoro::Task<> FollowupModel::run(QPointer<FollowupModel> self, Request request)
{
    std::optional<FollowupReply> reply;
    std::optional<QString> error;
    try {
        QCoro::Task<FollowupReply> asking = request.ask(request.context, request.turns, request.question);
        reply = co_await asking;
    } catch (const NeedLoginError& failure) {
        error = failure.localizedDescription();
    } catch (const ApiError& failure) {
        error = failure.message().isEmpty() ? text("followup.failed") : failure.message();
    } catch (const std::exception& failure) {
        Log::error(QStringLiteral("followup.result"), failure);
        error = text("followup.failed");
    } catch (...) {
        Log::error(QStringLiteral("followup.result"), std::current_exception());
        error = text("followup.failed");
    }
    // The model may have been destroyed during the wait; the outcome is then dropped.
    if (!self)
        co_return;
    self->apply(request, std::move(reply), std::move(error));
}

void FollowupModel::apply(const Request& request, std::optional<FollowupReply> reply, std::optional<QString> error)
{
    const auto found = m_threads.constFind(request.kind);
    const bool ownThread = found != m_threads.cend() && found->source == request.source;
    if (reply && !reply->offTopic) {
        // A reply is appended only while its question is still the pending one. If takeTurn()
        // removed it or the source changed, the answer is discarded.
        if (ownThread && found->pendingId == request.id) {
            FollowupThread thread = *found;
            thread.turns.append({.question = request.question,
                                 .answer = reply->answer,
                                 .english = reply->english,
                                 .rewrite = reply->rewrite,
                                 .fromMain = request.fromMain});
            thread.next = reply->nextQuestion.isEmpty() ? std::nullopt : std::optional<QString>(reply->nextQuestion);
            storeThread(request.kind, std::move(thread));
        }
        // Looks the thread up again, because storeThread() has just replaced it. Without an error
        // the next question set above survives.
        finishPending(request, std::nullopt, false);
    } else {
        // An off-topic reply is handled like a failure: it adds no turn, uses up no round and
        // gives the question back.
        finishPending(request, reply ? text("followup.offTopic") : error.value_or(text("followup.failed")), true);
    }
    m_current->refresh();
}

void FollowupModel::finishPending(const Request& request, std::optional<QString> error, bool restoreQuestion)
{
    const auto found = m_threads.constFind(request.kind);
    // Three cases meet here. A missing thread, or the same source with another pending id, ends
    // the method. A different source leaves the new thread untouched but goes on to the restore
    // step. Only a full match clears the pending question.
    if (found == m_threads.cend() || found->source != request.source || found->pendingId != request.id) {
        // Stale, unless the thread was replaced for a new source text: its question still returns to the input.
        if (found == m_threads.cend() || found->source == request.source)
            return;
    } else {
        FollowupThread thread = *found;
        thread.pending.reset();
        thread.pendingId.reset();
        thread.pendingFromMain = false;
        thread.error = error;
        // After a failure the old suggestion is dropped, so it does not return once the error is
        // cleared by a new question.
        if (error)
            thread.next.reset();
        storeThread(request.kind, std::move(thread));
    }
    // The question returns only to the box it came from, and only if that is empty, so text typed
    // during the wait is not overwritten.
    if (restoreQuestion && m_shownKind == request.kind && m_input.isEmpty())
        setInput(request.question);
}

// Removes a question from the shown thread and returns it. With two turns, indexes 0 and 1 take an
// answered turn, which frees a round, and 2 takes the pending question; anything else returns none
// and changes nothing.
std::optional<QString> FollowupModel::takeTurn(int index)
{
    std::optional<FollowupThread> thread = currentThread();
    if (!thread || index < 0)
        return std::nullopt;
    std::optional<QString> question;
    if (index < thread->turns.size()) {
        question = thread->turns.takeAt(index).question;
        thread->next.reset();
    } else if (index == thread->turns.size() && thread->pending) {
        question = thread->pending;
        thread->pending.reset();
        // Without its id the request counts as stale, so its late answer is not recorded and its
        // question does not reappear in the input.
        thread->pendingId.reset();
        thread->pendingFromMain = false;
    } else {
        return std::nullopt;
    }
    storeThread(*m_shownKind, std::move(*thread));
    m_current->refresh();
    return question;
}

bool FollowupModel::limitReached() const
{
    const std::optional<FollowupThread> thread = currentThread();
    const qsizetype turns = thread ? thread->turns.size() : 0;
    return turns >= maxRounds(context());
}

// Offers nothing while a question is pending, after an error or at the limit. An empty thread uses
// the hook's first question, a later one the question that came with the last answer; blank text
// counts as none.
std::optional<QString> FollowupModel::suggestion() const
{
    const std::optional<FollowupThread> thread = currentThread();
    if (!thread || thread->pending || thread->error || limitReached())
        return std::nullopt;
    std::optional<QString> candidate;
    if (thread->turns.isEmpty())
        candidate = m_hooks.firstQuestion ? m_hooks.firstQuestion() : std::nullopt;
    else
        candidate = thread->next;
    if (!candidate)
        return std::nullopt;
    const QString trimmed = candidate->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// Typed text wins over the suggestion, so submitting a blank input sends the suggestion.
QString FollowupModel::questionText() const
{
    const QString trimmed = m_input.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    return suggestion().value_or(QString());
}

bool FollowupModel::canSend() const
{
    const std::optional<FollowupThread> thread = currentThread();
    return thread && !thread->pending && !limitReached() && !questionText().isEmpty();
}

bool FollowupModel::acceptSuggestion()
{
    // Tests the untrimmed input, so even a single typed blank prevents the suggestion from being
    // filled in.
    if (!m_input.isEmpty())
        return false;
    const std::optional<QString> suggested = suggestion();
    if (!suggested)
        return false;
    setInput(*suggested);
    return true;
}

// The order sets the priority: a pending question hides an error, an error hides the limit, and
// the limit hides the note. The flag is true only for an error.
std::optional<FollowupStatusLine> FollowupModel::statusLine() const
{
    const std::optional<FollowupThread> thread = currentThread();
    if (!thread)
        return std::nullopt;
    if (thread->pending)
        return FollowupStatusLine{text("followup.thinking"), false};
    if (thread->error)
        return FollowupStatusLine{*thread->error, true};
    if (limitReached()) {
        const QString max = QString::number(maxRounds(context()));
        return FollowupStatusLine{L::text(m_limitKey, {{QStringLiteral("max"), max}}), false};
    }
    if (m_note)
        return FollowupStatusLine{*m_note, false};
    return std::nullopt;
}

void FollowupModel::submit()
{
    const QString question = questionText();
    if (question.isEmpty())
        return;
    // The input is cleared only when the question was accepted; a refused one stays for the user
    // to send later.
    if (send(question, false))
        setInput(QString());
}

void FollowupModel::copy(const QString& line)
{
    if (m_actions.copy)
        m_actions.copy(line);
}

void FollowupModel::replace(const QString& line)
{
    if (m_actions.replace)
        m_actions.replace(line);
}

void FollowupModel::close()
{
    if (m_actions.close)
        m_actions.close();
}

// Without a closure of its own, Ctrl+Return submits, so the key still works in hosts that give it
// no other use.
void FollowupModel::commandReturn()
{
    if (m_actions.commandReturn)
        m_actions.commandReturn();
    else
        submit();
}

void FollowupModel::organize()
{
    if (m_actions.organize)
        m_actions.organize();
}

// Only passes the index on; the thread keeps its question until takeTurn() is called.
void FollowupModel::standalone(int index)
{
    if (m_actions.standalone)
        m_actions.standalone(index);
}

} // namespace vantrop
