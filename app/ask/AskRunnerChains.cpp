// The request chains of the translation, how-to-say, answer and grammar cards. Each applies its results only while
// the entry's request number is the one its run began with, and ends with the service's error otherwise unhandled.
#include "app/ask/AskRunner.h"

#include "app/ask/AskEntry.h"
#include "app/ask/AskHost.h"
#include "app/write/WriteResultModel.h"
#include "capture/TextAssembler.h"
#include "core/foundation/Async.h"
#include "core/foundation/Errors.h"
#include "core/foundation/Log.h"
#include "core/foundation/RawEnum.h"
#include "core/foundation/TextHelpers.h"
#include "core/language/AskService.h"
#include "core/language/NativeText.h"
#include "core/language/TranslateService.h"
#include "core/writing/WriteService.h"

#include <QUuid>

#include <stop_token>

namespace vantrop {

namespace {

// The longest how-to-say subject (UTF-16 units); a longer one is translated instead.
constexpr qsizetype maxSubjectLength = 200;

// Called once per run, so the two stages of a how-to-say or answer card go out under the same id.
QString newActionId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

// The translation of `text` into the default target for a grammar card's meaning; none (logged by type) when it fails.
QCoro::Task<std::optional<QString>> meaningOf(TranslateService& translator, QString text)
{
    // The meaning is an extra: an error that got out of here would fail a grammar card whose
    // corrections had arrived.
    try {
        const Translation translation = co_await translator.translate(text);
        co_return translation.translated;
    } catch (...) {
        Log::info(QStringLiteral("ask.meaning"), errorTypeName(std::current_exception()));
    }
    co_return std::nullopt;
}

} // namespace

// Native-looking text goes into English, everything else into the service's default target.
// Whitespace is collapsed first, and the direction, the clipping and the request all use that same
// text.
QCoro::Task<> AskRunner::runTranslation(Entry entry, int seq, AskHost* host, std::optional<QString> native)
{
    const QString text = TextAssembler::collapseWhitespace(entry->text());
    const bool toEnglish = NativeText::looksNative(text, native);
    entry->translationCard()->setToEnglish(toEnglish);
    // The note shows exactly when the service translates only a first part of the text.
    const QString clipped = TranslateService::clip(text);
    // Both lengths are of the collapsed text, so removed whitespace alone brings up no note. If
    // clip returned 800 of 900 units the card would hold 800; if it returned all 900, nothing.
    entry->translationCard()->setClippedLength(clipped.size() < text.size() ? std::optional<int>(int(clipped.size()))
                                                                            : std::nullopt);
    TranslateService& translator = host->translator();
    Translation translation;
    // One co_await per statement: the compiler mishandles one in each arm of a conditional.
    if (toEnglish) {
        const QString target = TranslateService::english;
        translation = co_await translator.translate(text, target);
    } else {
        translation = co_await translator.translate(text);
    }
    // The entry may have been started again during the wait; writing before this test would put
    // old text on the new card.
    if (entry->request()->seq() != seq) {
        co_return;
    }
    entry->translationCard()->setTranslation(translation.translated);
    entry->translationCard()->setTermType(translation.termType);
    entry->request()->setPhase(AskPhase::done());
}

// Asks for both stages at once but finishes the card on the first, so the best phrasing shows
// while the rest still loads. An error of the first stage leaves this chain and fails the card;
// one of the second marks only that part.
QCoro::Task<> AskRunner::runHowToSay(Entry entry, QString subject, int seq, AskHost* host,
                                     std::optional<QString> native)
{
    if (subject.size() > maxSubjectLength) {
        // A subject of 200 units stays, one of 201 comes here. The card is set directly and the
        // same seq is passed on: start would advance the number and make this run outdated.
        entry->setCard(AskCard::translation());
        co_await runTranslation(entry, seq, host, native);
        co_return;
    }
    ExpressService& expresser = host->expresser();
    const QString action = newActionId();
    // The second stage is asked at the same time; it is read only after the first.
    auto more = SharedCompletion<ExpressMore>::fromTask(expresser.more(subject, action));
    const ExpressBest best = co_await expresser.best(subject, action);
    if (entry->request()->seq() != seq) {
        co_return;
    }
    ExpressModel& express = *entry->express();
    express.begin(best, subject);
    entry->request()->setPhase(AskPhase::done());
    // The card is already done. An error let through here would reach runCard, which would replace
    // the done phase with a failed one and hide the first stage.
    try {
        const ExpressMore ways = co_await more;
        if (entry->request()->seq() == seq) {
            express.applyMore(ways);
        }
    } catch (...) {
        if (entry->request()->seq() == seq) {
            Log::warn(QStringLiteral("ask.express.more"), errorTypeName(std::current_exception()));
            express.markFailed();
        }
    }
}

// Has the same two stages as runHowToSay, except that the first can find the question off topic
// and make the second pointless.
QCoro::Task<> AskRunner::runAnswer(Entry entry, int seq, AskHost* host)
{
    const QString text = TextAssembler::collapseWhitespace(entry->text());
    const QString action = newActionId();
    AskService& asker = host->asker();
    // Lets the second request be told to stop once the first reply shows that nobody will read it.
    std::stop_source stopMore;
    auto more = SharedCompletion<AskMore>::fromTask(asker.more(text, std::nullopt, action, stopMore.get_token()));
    const AskBest best = co_await asker.best(text, std::nullopt, action);
    if (entry->request()->seq() != seq) {
        co_return;
    }
    if (best.offTopic) {
        stopMore.request_stop();
        // Changes the card inside the current run; no new request is needed, so the number stays
        // as it is.
        entry->setCard(AskCard::offTopic());
        entry->request()->setPhase(AskPhase::done());
        co_return;
    }
    entry->answerCard()->setBest(best);
    entry->request()->setPhase(AskPhase::done());
    try {
        const AskMore ways = co_await more;
        if (entry->request()->seq() == seq) {
            entry->answerCard()->setMore(ways);
        }
    } catch (...) {
        if (entry->request()->seq() == seq) {
            Log::warn(QStringLiteral("ask.answer.more"), errorTypeName(std::current_exception()));
            // The empty list takes the place of the missing ways, and the flag keeps a failure
            // apart from a reply that had none.
            entry->answerCard()->setMore(AskMore::empty);
            entry->answerCard()->setMoreFailed(true);
        }
    }
}

// Runs the check and, for text that is not native, a separate translation at the same time. The
// corrections are shown as soon as the check returns, but the entry is done only when the meaning
// has been settled too.
QCoro::Task<> AskRunner::runGrammar(Entry entry, int seq, AskHost* host, std::optional<QString> native)
{
    GrammarModel& grammar = *entry->grammarCard()->grammar();
    const std::optional<GrammarRequest> request = grammar.request(entry->text(), native);
    // Nothing to check ends as done, with no request sent and no error.
    if (!request) {
        entry->request()->setPhase(AskPhase::done());
        co_return;
    }
    const bool nativeText = NativeText::looksNative(request->clipped, native);
    // Stays empty for native-looking text, whose meaning then comes from the check's own result.
    std::optional<SharedCompletion<std::optional<QString>>> meaning;
    if (!nativeText) {
        meaning = SharedCompletion<std::optional<QString>>::fromTask(
            meaningOf(host->translator(), TextAssembler::collapseWhitespace(entry->text())));
    }
    grammar.setPhase(GrammarModel::Phase::Working);
    WriteService& writer = host->writer();
    WriteResult result = co_await writer.write(request->clipped, request->mode, request->scene);
    if (entry->request()->seq() != seq) {
        co_return;
    }
    // Copied out first because showResult takes the result by move, and these values are needed
    // for the meaning and the log.
    const QString language = result.language;
    const qsizetype changes = result.changes.size();
    const QString resultMeaning = result.meaning;
    grammar.showResult(*request, std::move(result));
    std::optional<QString> translated;
    if (meaning) {
        const SharedCompletion<std::optional<QString>> pending = *meaning;
        translated = co_await pending;
        // The second wait needs its own test: the entry can be started again after the check was
        // shown.
        if (entry->request()->seq() != seq) {
            co_return;
        }
    }
    // A translation of only spaces counts as missing. With "  " translated and "Hello " from the
    // check, the card gets "Hello"; if both are blank it gets no meaning.
    const QString shown = trimmed(translated && !trimmed(*translated).isEmpty() ? *translated : resultMeaning);
    entry->grammarCard()->setMeaning(shown.isEmpty() ? std::nullopt : std::optional<QString>(shown));
    entry->request()->setPhase(AskPhase::done());
    Log::info(QStringLiteral("ask.grammar"),
              QStringLiteral("%1 %2 %3 changes").arg(rawValue(request->mode), language).arg(changes));
}

} // namespace vantrop
