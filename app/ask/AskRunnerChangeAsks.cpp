// The questions about single grammar changes of ask entries, and their threads added to the grammar notes.
#include "app/ask/AskEntry.h"
#include "app/ask/AskHost.h"
#include "app/ask/AskRunner.h"
#include "app/ask/ChangeAsk.h"
#include "app/ask/GrammarKeeping.h"
#include "app/write/KeepOutcome.h"
#include "capture/TextAssembler.h"
#include "core/api/ApiError.h"
#include "core/foundation/Async.h"
#include "core/foundation/Errors.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationCenter.h"

#include <QUuid>

namespace vantrop {

namespace {

// Posted after messages have been added, for whoever shows the grammar notes.
const QString grammarNotesChanged = QStringLiteral("VantropGrammarNotesChanged");

// Gives none without a readable record or when its id is not a string: {"id": "7"} gives 7, {"id":
// 7} gives none.
std::optional<QString> recordIdOf(const std::optional<QString>& json)
{
    const std::optional<JSONValue> record = parsedRecord(json);
    if (!record) {
        return std::nullopt;
    }
    const OptionalRef<JSONValue> id = record->member(u"id");
    if (!id || !id->isString()) {
        return std::nullopt;
    }
    return *id->stringValue();
}

// An exception_ptr can be inspected only by throwing it again. It must not be null; the one caller
// gets here only without a reply, which means that an error was caught.
bool isApiErrorCode(const std::exception_ptr& error, QLatin1StringView code)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
        return e.code() == code;
    } catch (...) {
    }
    return false;
}

} // namespace

// Builds the record from the result now on the card and does nothing when there is none or it
// cannot be parsed. Until then the thread is untouched, so a refused question stays in its input.
void AskRunner::sendChangeAsk(const Entry& entry, ChangeAsk* ask)
{
    if (!host || !ask || !ask->canSend() || !entry->grammarCard()->grammar()->hasResult()) {
        return;
    }
    const QString corrected =
        TextAssembler::collapseWhitespace(entry->grammarCard()->grammar()->check()->finalText().value_or(QString()));
    const std::optional<QString> json = entry->grammarCard()->record().record(
        *entry->grammarCard()->grammar(), entry->text(), corrected, entry->source());
    std::optional<JSONValue> record = parsedRecord(json);
    if (!record) {
        return;
    }
    // Question, thread and generation are taken before the setters below change the thread and
    // empty its input. The round is only logged: two turns so far make this round 3.
    const QString question = ask->question();
    const int round = ask->turnCount() + 1;
    const QList<GrammarMessage> thread = ask->messages();
    const int generation = entry->grammarCard()->changeAsks()->generation();
    ask->setPending(question);
    ask->setFailure(std::nullopt);
    ask->notes()->setAdded(false);
    ask->setInput(QString());
    Log::info(QStringLiteral("ask.change"), QStringLiteral("round %1").arg(round));
    const std::weak_ptr<AskEntry> weak = entry;
    // A question under way does not keep the entry or its thread alive; the reply is dropped if
    // either has gone.
    const QPointer<ChangeAsk> thr(ask);
    AskHost* const asker = host;
    spawnOnMain(nullptr, [weak, thr, record = std::move(*record), thread, question, generation, asker] {
        return runChangeAsk(weak, thr, record, thread, question, generation, asker);
    });
}

QCoro::Task<> AskRunner::runChangeAsk(std::weak_ptr<AskEntry> entry, QPointer<ChangeAsk> ask, JSONValue record,
                                      QList<GrammarMessage> thread, QString question, int generation, AskHost* host)
{
    // The request counts changes from 1, so the change at index 0 is sent as 1. A thread already
    // gone gives 0, and its reply is dropped below.
    const QList<int> focus{ask ? ask->index() + 1 : 0};
    const QString actionId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    std::optional<GrammarAskReply> reply;
    std::exception_ptr failure;
    try {
        QCoro::Task<GrammarAskReply> asking =
            host->grammarNotes().ask(std::move(record), std::move(thread), question, focus, actionId);
        reply = co_await std::move(asking);
    } catch (...) {
        failure = std::current_exception();
    }
    const std::shared_ptr<AskEntry> held = entry.lock();
    // Living pointers are not enough: the generation also tells whether the threads were reset
    // since the question was sent. It must be tested before the pending mark is cleared, which
    // could belong to a newer question.
    if (!held || !ask || held->grammarCard()->changeAsks()->generation() != generation) {
        co_return;
    }
    ask->setPending(std::nullopt);
    if (reply) {
        ask->record(question, *reply);
        co_return;
    }
    if (isApiErrorCode(failure, QLatin1StringView("FOLLOWUP_LIMIT"))) {
        // The service allows no more rounds, so the maximum becomes the number already answered:
        // with 4 turns it is 4. This counts as a limit and not as a failure, so no failure text is
        // set.
        ask->setRoundsMax(ask->turnCount());
        co_return;
    }
    // A cancellation shows and logs nothing, but the question still returns to the input below.
    if (!holds<CancellationError>(failure)) {
        ask->setFailure(failureText(failure));
        Log::warn(QStringLiteral("ask.change.failed"), errorTypeName(failure));
    }
    // Puts the question back for another try, unless something new has been typed during the wait.
    if (ask->input().isEmpty()) {
        ask->setInput(question);
    }
}

// Goes on only for a change that has been kept, since the messages need a record to join, and only
// while no question is pending and no earlier adding is under way.
void AskRunner::addChangeAskToNotes(const Entry& entry, ChangeAsk* ask)
{
    if (!keepsLibrary() || !ask || !entry->grammarCard()->grammar()->check()->saves()->kept().contains(ask->index()) ||
        ask->notes()->adding() || ask->hasPending()) {
        return;
    }
    QList<GrammarMessage> messages = ask->unsavedMessages();
    if (messages.isEmpty()) {
        return;
    }
    const ChangeAskModel& threads = *entry->grammarCard()->changeAsks();
    std::optional<QString> recordId;
    // The id remembered when this change was kept comes first; the id in the entry's current
    // record is used only when there is none. Without either nothing is sent.
    if (const auto known = threads.recordIds().constFind(ask->index()); known != threads.recordIds().cend()) {
        recordId = *known;
    } else {
        recordId = recordIdOf(entry->grammarCard()->record().json());
    }
    if (!recordId) {
        return;
    }
    // Taken together with the messages, so that a turn answered during the request is not counted
    // as saved.
    const int turns = ask->turnCount();
    const int generation = threads.generation();
    // Set before the spawn, so a second call made at once is turned away by the adding test above.
    ask->notes()->setAdding(true);
    const std::weak_ptr<AskEntry> weak = entry;
    const QPointer<ChangeAsk> thr(ask);
    AskHost* const notes = host;
    // runAddToNotes is static, so it gets copies of the callbacks and can still report a failure
    // after the runner is gone.
    const std::function<void(QString)> shown = snack;
    const std::function<void()> signIn = login;
    spawnOnMain(nullptr,
                [weak, thr, id = *recordId, messages = std::move(messages), turns, generation, notes, shown, signIn] {
                    return runAddToNotes(weak, thr, id, messages, turns, generation, notes, shown, signIn);
                });
}

// Appends the messages and then marks the thread. The adding mark is cleared on success and
// failure alike while the thread lives, whatever its generation; left set, it would block every
// later attempt.
QCoro::Task<> AskRunner::runAddToNotes(std::weak_ptr<AskEntry> entry, QPointer<ChangeAsk> ask, QString recordId,
                                       QList<GrammarMessage> messages, int turns, int generation, AskHost* host,
                                       std::function<void(QString)> snack, std::function<void()> login)
{
    std::exception_ptr failure;
    try {
        QCoro::Task<> appending = host->grammarNotes().appendMessages(std::move(recordId), std::move(messages));
        co_await std::move(appending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A cancelled request ends without a message or the sign-in window.
        if (!holds<CancellationError>(failure)) {
            const KeepOutcome outcome = KeepOutcome::failed(failure);
            if (snack) {
                snack(*outcome.message());
            }
            if (outcome.needsLogin() && login) {
                login();
            }
        }
        if (ask) {
            ask->notes()->setAdding(false);
        }
        co_return;
    }
    const std::shared_ptr<AskEntry> held = entry.lock();
    if (held && ask && held->grammarCard()->changeAsks()->generation() == generation) {
        // The count never goes down: with 5 turns already saved and 3 in this request it stays 5.
        ask->notes()->setSavedTurns(std::max(ask->notes()->savedTurns(), turns));
        ask->notes()->setAdded(true);
        NotificationCenter::defaultCenter().post(grammarNotesChanged);
    }
    if (ask) {
        ask->notes()->setAdding(false);
    }
}

} // namespace vantrop
