// Routing, card runs, redoing, grammar modes and scenes, and the follow-up questions of ask entries.
#include "app/ask/AskRunner.h"

#include "app/ask/AskEntry.h"
#include "app/ask/AskHost.h"
#include "app/ask/GrammarKeeping.h"
#include "app/cards/FollowupModel.h"
#include "app/write/WriteResultModel.h"
#include "core/api/ApiClient.h"
#include "core/api/ApiError.h"
#include "core/foundation/Async.h"
#include "core/foundation/Errors.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"
#include "core/foundation/RawEnum.h"
#include "core/foundation/TextHelpers.h"
#include "core/language/AskFlow.h"
#include "core/language/AskFollowupClient.h"
#include "core/language/AskRouting.h"
#include "core/language/NativeText.h"
#include "core/language/ResultFollowupClient.h"

#include <QUuid>

namespace vantrop {

namespace {

const QString expressKind = QStringLiteral("express");
const QString askKind = QStringLiteral("ask");

// Splits follow-up contexts in two: these kinds get 50 rounds and go to the ask client, every
// other kind gets 10 and goes to the result client. The round limit in configure and the client
// choice in askFollowup both use this test, so they stay matched.
bool isAskKind(const QString& kind)
{
    return kind == expressKind || kind == askKind;
}

QString newActionId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

// The entry's text with "\r\n" made "\n", trimmed.
QString checkedText(const AskEntry& entry)
{
    QString text = entry.text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return trimmed(text);
}

} // namespace

AskRunner::AskRunner(QObject* parent) : QObject(parent) {}

AskRunner::~AskRunner() = default;

// The hooks stay behind in the follow-up model after this call, so each one locks the entry anew
// when it runs. With the entry gone they give no context, no first question and false.
void AskRunner::configure(const Entry& entry)
{
    FollowupModel& followup = *entry->followup();
    followup.setLimitKey(QStringLiteral("ask.followup.cardLimit"));
    const std::weak_ptr<AskEntry> weak = entry;
    const QPointer<AskRunner> self(this);
    FollowupHooks hooks;
    hooks.context = [weak]() -> std::optional<FollowupContext> {
        const Entry held = weak.lock();
        return held ? held->texts().followupContext() : std::nullopt;
    };
    hooks.firstQuestion = [weak]() -> std::optional<QString> {
        const Entry held = weak.lock();
        return held ? held->texts().followupDefault() : std::nullopt;
    };
    // A runner that has been destroyed reads as null in askFollowup, which then ends the question
    // with a cancellation.
    hooks.ask = [self](FollowupContext context, QList<FollowupTurn> turns, QString question) {
        return askFollowup(self, std::move(context), std::move(turns), std::move(question));
    };
    hooks.maxRounds = [](const FollowupContext& context) { return isAskKind(context.kind) ? 50 : 10; };
    // Tested afresh on each call because start can give the entry another card and the application
    // can quit at any time. Without an isTerminated function the answer is false.
    hooks.canReplace = [weak, self] {
        const Entry held = weak.lock();
        if (!held || held->family() != AskFamily::grammar || held->origin() != AskOrigin::grammarKey ||
            !held->target()) {
            return false;
        }
        return self && self->isTerminated && !self->isTerminated(*held->target());
    };
    hooks.canOrganize = [weak, self] {
        const Entry held = weak.lock();
        if (!held || !self || !self->host) {
            return false;
        }
        const std::optional<AskFamily> family = held->family();
        // An entry without a card has an empty family, which equals none of the three, so it
        // cannot be organised.
        return (family == AskFamily::translation || family == AskFamily::howToSay || family == AskFamily::answer) &&
               self->host->keepsLibrary();
    };
    followup.setHooks(std::move(hooks));
}

// Tries the cheapest decision first: a card already set, then one found on the device, then the
// router. An entry that has its card skips the sign-in test here because start makes its own. An
// entry without one must be signed in even when its text could be decided locally.
void AskRunner::route(const Entry& entry)
{
    if (!host) {
        return;
    }
    if (const std::optional<AskCard> card = entry->card()) {
        start(entry, *card);
        return;
    }
    if (!host->api().isSignedIn()) {
        entry->request()->setPhase(AskPhase::needLogin());
        return;
    }
    // Retires a run still in progress: its number no longer matches, so whatever it brings back is
    // dropped.
    const int seq = entry->request()->advanceSeq();
    entry->request()->cancelWaiting();
    const std::optional<QString> language = native();
    if (const std::optional<AskCard> card = AskFlow::localCard(entry->text(), entry->origin(), language)) {
        start(entry, *card);
        return;
    }
    entry->request()->setPhase(AskPhase::routing());
    QPointer<AskRunner> self(this);
    std::weak_ptr<AskEntry> followed = entry->followsOn();
    // The lambda is not itself a coroutine. It calls a static one that takes its arguments by
    // value, so the coroutine frame owns them; captures would live only as long as the lambda
    // object.
    spawnOnMain(nullptr,
                [self, entry, seq, followed, language] { return runRoute(self, entry, seq, followed, language); });
}

std::optional<QString> AskRunner::native() const
{
    return nativeLanguage ? nativeLanguage() : std::nullopt;
}

// Asks the router for a card and hands it to start. The entry is held strongly throughout, but the
// runner only weakly, so it is tested again after the wait before each use.
QCoro::Task<> AskRunner::runRoute(QPointer<AskRunner> self, Entry entry, int seq, std::weak_ptr<AskEntry> followed,
                                  std::optional<QString> native)
{
    if (!self || !self->host) {
        co_return;
    }
    // The followed entry is the one taken when the routing began; the router is the host's, which outlives it.
    const Entry previousEntry = followed.lock();
    // The lock above is kept across the wait, so the entry passed to follows at the end is still
    // the one whose context the router was given.
    std::optional<AskPrevious> previous;
    if (previousEntry) {
        previous = previousEntry->texts().previousContext();
    }
    // Aliasing an empty shared_ptr gives a pointer that owns nothing: the router is not deleted
    // when the last copy goes.
    const std::shared_ptr<AskRouting> router(std::shared_ptr<AskRouting>(), &self->host->router());
    const QString text = entry->text();
    const QString action = newActionId();
    // A placeholder that is never read: the one caught error sets needsLogin, and that path
    // returns before the outcome is used.
    AskFlow::Outcome outcome{AskCard::choice(false), nullptr, false};
    bool needsLogin = false;
    try {
        outcome = co_await AskFlow::resolve(text, entry->origin(), native, router, previous, action);
    } catch (const NeedLoginError&) {
        needsLogin = true;
    }
    // Comes before the sign-in phase as well, so an outdated run cannot put a sign-in prompt over
    // a newer one.
    if (entry->request()->seq() != seq) {
        co_return;
    }
    if (needsLogin) {
        entry->request()->setPhase(AskPhase::needLogin());
        co_return;
    }
    // A failure wins over follows, and follows over the family name, but only for the log. A
    // failed outcome that does not follow on still has its card started below.
    const QString message = outcome.failure   ? QStringLiteral("failed")
                            : outcome.follows ? QStringLiteral("follows")
                                              : rawValue(outcome.card.family());
    Log::info(QStringLiteral("ask.route"), message);
    if (outcome.follows) {
        entry->request()->setPhase(AskPhase::done());
        if (self && self->follows) {
            self->follows(entry, previousEntry);
        }
        co_return;
    }
    if (self) {
        self->start(entry, outcome.card);
    }
}

// Retires the earlier run, puts the card in place with empty results, then spawns the request
// chain. The follow-up model is synced after the reset so that it meets the new card and not the
// old answer.
void AskRunner::start(const Entry& entry, const AskCard& card)
{
    if (!host) {
        return;
    }
    const int seq = entry->request()->advanceSeq();
    entry->request()->cancelWaiting();
    entry->setCard(card);
    entry->resetResults();
    entry->followup()->sync();
    switch (card.family()) {
    case AskFamily::choice:
    case AskFamily::offTopic:
    case AskFamily::needsContext:
        // These cards are finished at once, even when signed out, because the sign-in test comes
        // after the switch.
        entry->request()->setPhase(AskPhase::done());
        return;
    case AskFamily::translation:
    case AskFamily::howToSay:
    case AskFamily::answer:
    case AskFamily::grammar:
        break;
    }
    if (!host->api().isSignedIn()) {
        entry->request()->setPhase(AskPhase::needLogin());
        return;
    }
    entry->request()->setPhase(AskPhase::working());
    // runCard is static and has no runner to read the host from, so it gets the pointer now and
    // can finish even if the runner goes first.
    AskHost* runHost = host;
    const std::optional<QString> language = native();
    spawnOnMain(nullptr,
                [entry, card, seq, runHost, language] { return runCard(entry, card, seq, runHost, language); });
}

// Runs the family's chain and turns whatever it throws into the entry's phase. The chains set
// their own done phase; only errors are handled here.
QCoro::Task<> AskRunner::runCard(Entry entry, AskCard card, int seq, AskHost* host, std::optional<QString> native)
{
    std::exception_ptr failure;
    try {
        switch (card.family()) {
        case AskFamily::translation:
            co_await runTranslation(entry, seq, host, native);
            break;
        case AskFamily::howToSay:
            co_await runHowToSay(entry, card.subject(), seq, host, native);
            break;
        case AskFamily::answer:
            co_await runAnswer(entry, seq, host);
            break;
        case AskFamily::grammar:
            co_await runGrammar(entry, seq, host, native);
            break;
        // start returns before spawning a run for these; they are listed to keep the switch
        // complete.
        case AskFamily::choice:
        case AskFamily::offTopic:
        case AskFamily::needsContext:
            break;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // With a run begun as 5 and a mode change that made the number 6, the old chain's error is
    // dropped here too. The newer run does its own sync.
    if (entry->request()->seq() != seq) {
        co_return;
    }
    if (failure) {
        applyFailure(*entry, failure);
    }
    entry->followup()->sync();
}

void AskRunner::fail(const Entry& entry, std::exception_ptr error)
{
    applyFailure(*entry, std::move(error));
}

// A missing session is tested first, so it becomes a sign-in prompt and not an error text, and is
// not logged.
void AskRunner::applyFailure(AskEntry& entry, std::exception_ptr error)
{
    if (holds<NeedLoginError>(error)) {
        entry.request()->setPhase(AskPhase::needLogin());
        return;
    }
    // The error is passed as a copy because the log line below still needs it.
    entry.request()->setPhase(AskPhase::failed(failureText(error)));
    Log::warn(QStringLiteral("ask.failed"), errorTypeName(error));
}

QString AskRunner::failureText(std::exception_ptr error)
{
    // The qualified name reaches the free function; unqualified, this member would be found first
    // and hide it.
    return vantrop::failureText(std::move(error), L::text(QStringLiteral("error.unknown")));
}

AskRunner::Entry AskRunner::switchCard(const Entry& entry, AskSwitch option)
{
    const std::optional<AskCard> card = AskSwitches::card(option);
    if (!card) {
        return nullptr;
    }
    const std::optional<AskFamily> family = entry->family();
    Log::info(QStringLiteral("ask.switch"),
              (family ? rawValue(*family) : QStringLiteral("-")) + u' ' + rawValue(option));
    // Only text from the grammar key can be replaced in its application (see canReplace), so other
    // origins carry no target over.
    const std::optional<platform::RunningApplication> target =
        entry->origin() == AskOrigin::grammarKey ? entry->target() : std::nullopt;
    Entry redone = AskEntry::create(
        {entry->text(), entry->origin(), entry->source(), entry->context(), target, true, *card, false});
    // Must come before start, which already syncs the follow-up model.
    configure(redone);
    start(redone, *card);
    return redone;
}

void AskRunner::setMode(const Entry& entry, WriteMode mode)
{
    GrammarModel& grammar = *entry->grammarCard()->grammar();
    // A finished check knows the language; before that, text that does not look native counts as
    // English. So a fix card whose check says not English stays as it is when natural is asked
    // for, while going from natural to fix is let through.
    const bool isEnglish = grammar.hasResult() && grammar.check()->hasResult()
                               ? grammar.check()->isEnglish()
                               : !NativeText::looksNative(checkedText(*entry), native());
    if (mode == grammar.mode() || (mode == WriteMode::natural && grammar.mode() == WriteMode::fix && !isEnglish)) {
        return;
    }
    // Set before start, since runGrammar builds its request from the model.
    grammar.setMode(mode);
    start(entry, AskCard::grammar());
}

void AskRunner::setScene(const Entry& entry, WriteScene scene)
{
    GrammarModel& grammar = *entry->grammarCard()->grammar();
    // Choosing the current scene again would otherwise throw away the result and cost another
    // request.
    if (scene == grammar.scene()) {
        return;
    }
    grammar.setScene(scene);
    start(entry, AskCard::grammar());
}

// Picks the client by the context's kind. The ask client gets only the source and result of the
// context, the other client the whole of it.
QCoro::Task<FollowupReply> AskRunner::askFollowup(QPointer<AskRunner> self, FollowupContext context,
                                                  QList<FollowupTurn> turns, QString question)
{
    if (!self || !self->host) {
        throw CancellationError();
    }
    AskHost* host = self->host;
    if (isAskKind(context.kind)) {
        AskFollowupClient& client = host->askFollowups();
        const QString term = context.source;
        const QString result = context.result;
        co_return co_await client.followup(term, result, std::move(turns), std::move(question));
    }
    ResultFollowupClient& client = host->followups();
    co_return co_await client.ask(std::move(context), std::move(turns), std::move(question));
}

} // namespace vantrop
