/*
 * Chooses the card that answers a question. resolve() first asks localCard(), which settles
 * pasted, captured and grammar-key questions and typed ones that are too long; just the remaining
 * typed questions go to the router, whose verdict routedCard() turns into a card. A routing
 * failure becomes a choice card with the error beside it, except a missing login, which is thrown
 * to the caller. card() is the same path without a previous answer. The functions share no state.
 */
#include "core/language/AskFlow.h"

#include "core/api/ApiError.h"
#include "core/foundation/TextHelpers.h"
#include "core/language/ExpressService.h"
#include "core/language/NativeText.h"
#include "core/language/TextKindClassifier.h"

namespace vantrop {

bool AskFlow::isLong(const QString& text)
{
    return trimmed(text).size() > maxAskLength;
}

bool AskFlow::isEnglish(const QString& text, const std::optional<QString>& effectiveNativeLanguage)
{
    const QString native = effectiveNativeLanguage.value_or(QStringLiteral("en"));
    return TextKindClassifier::classify(trimmed(text), native) == TextKind::english;
}

std::optional<AskCard> AskFlow::localCard(const QString& text, AskOrigin origin,
                                          const std::optional<QString>& effectiveNativeLanguage)
{
    switch (origin) {
    case AskOrigin::pasted:
    case AskOrigin::pasteButton:
    case AskOrigin::screenshot:
    case AskOrigin::copied:
        // Returns before the length check below, so a long paste never becomes a choice card.
        return pastedCard(text, effectiveNativeLanguage);
    case AskOrigin::grammarKey:
        return AskCard::grammar();
    case AskOrigin::typed:
        break;
    }
    if (isLong(text))
        return AskCard::choice(true);
    return std::nullopt;
}

AskCard AskFlow::pastedCard(const QString& text, const std::optional<QString>& effectiveNativeLanguage)
{
    const QString subject = trimmed(text);
    // Both tests must hold: a native-language text that ExpressService does not accept is
    // translated instead.
    if (NativeText::looksNative(subject, effectiveNativeLanguage) && ExpressService::accepts(subject))
        return AskCard::howToSay(subject);
    return AskCard::translation();
}

AskCard AskFlow::routedCard(RouteKind kind, const std::optional<QString>& subject, const QString& question)
{
    switch (kind) {
    case RouteKind::howToSay: {
        // A missing or blank subject is replaced by the whole trimmed question, so the card still
        // has something to express.
        const QString named = subject ? trimmed(*subject) : QString();
        return AskCard::howToSay(named.isEmpty() ? trimmed(question) : named);
    }
    case RouteKind::ask:
        return AskCard::answer();
    case RouteKind::check:
        return AskCard::grammar();
    case RouteKind::translate:
        return AskCard::translation();
    // Leaves the switch for the choice card at the end, with isLong false because the question was
    // short enough to be routed.
    case RouteKind::unclear:
        break;
    case RouteKind::offTopic:
        return AskCard::offTopic();
    case RouteKind::needsContext:
        return AskCard::needsContext();
    }
    return AskCard::choice(false);
}

QCoro::Task<AskCard> AskFlow::card(QString text, AskOrigin origin, std::optional<QString> effectiveNativeLanguage,
                                   std::shared_ptr<AskRouting> router, QString action)
{
    // Just the card is passed on: a caller that needs the routing error or the follow-on flag must
    // use resolve().
    const Outcome outcome = co_await resolve(std::move(text), origin, std::move(effectiveNativeLanguage),
                                             std::move(router), std::nullopt, std::move(action));
    co_return outcome.card;
}

QCoro::Task<AskFlow::Outcome> AskFlow::resolve(QString text, AskOrigin origin,
                                               std::optional<QString> effectiveNativeLanguage,
                                               std::shared_ptr<AskRouting> router, std::optional<AskPrevious> previous,
                                               QString action)
{
    // A local card returns here before the router is touched.
    if (std::optional<AskCard> local = localCard(text, origin, effectiveNativeLanguage))
        co_return Outcome{*local, nullptr, false};

    const bool sentPrevious = previous.has_value();
    std::exception_ptr failure;
    try {
        // The text is copied into the call, not moved, because routedCard() needs it afterwards as
        // the fallback subject.
        const RouteDecision decision = co_await router->route(text, std::move(previous), std::move(action));
        // The router's follows flag counts just when a previous answer was sent with the question.
        co_return Outcome{routedCard(decision.kind, decision.subject, text), nullptr, sentPrevious && decision.follows};
    } catch (const NeedLoginError&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    co_return Outcome{AskCard::choice(false), failure, false};
}

QString AskFlow::contextText(const QString& term, const QStringList& lines, const QString& asked)
{
    // Just the comparison is in lower case; the line is returned as written. With term "Ran out",
    // lines "We left." and "They ran out of milk." and asked "why?", the result is "They ran out
    // of milk.", a line break and "(What the user asked: why?)".
    const QString needle = term.toLower();
    QString context = term;
    for (const QString& line : lines) {
        if (line.toLower().contains(needle)) {
            context = line;
            break;
        }
    }
    const QString question = trimmed(asked);
    if (!question.isEmpty())
        context += QStringLiteral("\n(What the user asked: ") + question + u')';
    return context;
}

// Two blank texts count as the same, since both trim to nothing.
bool AskFlow::isSameText(const QString& text, const std::optional<QString>& other)
{
    return other && trimmed(text) == trimmed(*other);
}

} // namespace vantrop
