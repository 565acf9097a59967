// The card of a question: the rules decided on the device and the routed decision.
#pragma once

#include "core/language/AskCard.h"
#include "core/language/AskPrevious.h"
#include "core/language/AskRouting.h"
#include "core/language/RouteKind.h"

#include <QString>
#include <QStringList>

#include <qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

namespace vantrop::AskFlow {

// The most UTF-16 units a trimmed typed question may have to be routed; also the limit of the ask switch.
inline constexpr int maxAskLength = 500;

// The card of a routed question, the routing error absorbed into it (null when none) and whether the question follows
// on from the previous answer.
struct Outcome {
    AskCard card;
    std::exception_ptr failure;
    bool follows = false;
};

// In every rule below `effectiveNativeLanguage` is the native language that the text-kind rules judge by, not the
// stored setting.

// The trimmed text is longer than maxAskLength.
bool isLong(const QString& text);
// The trimmed text classifies as English for the native language ("en" when none is known).
bool isEnglish(const QString& text, const std::optional<QString>& effectiveNativeLanguage);
// The card decided without the router; none for a typed question short enough to be routed.
std::optional<AskCard> localCard(const QString& text, AskOrigin origin,
                                 const std::optional<QString>& effectiveNativeLanguage);
// howToSay for a short native-language text, else translation.
AskCard pastedCard(const QString& text, const std::optional<QString>& effectiveNativeLanguage);
// The card of a router verdict.
AskCard routedCard(RouteKind kind, const std::optional<QString>& subject, const QString& question);

// The card of a question: the local rules, else the router. Fails only with NeedLoginError; any other routing failure
// gives choice(false).
QCoro::Task<AskCard> card(QString text, AskOrigin origin, std::optional<QString> effectiveNativeLanguage,
                          std::shared_ptr<AskRouting> router, QString action);
// As card(), with the previous answer sent to the router and the routing failure reported.
QCoro::Task<Outcome> resolve(QString text, AskOrigin origin, std::optional<QString> effectiveNativeLanguage,
                             std::shared_ptr<AskRouting> router, std::optional<AskPrevious> previous, QString action);

// The context of a follow-up about a term inside an answer: the first line that holds the term (ignoring case), else
// the term, then the user's own question when there is one.
QString contextText(const QString& term, const QStringList& lines, const QString& asked);
// Both texts are equal once trimmed; false without the other text.
bool isSameText(const QString& text, const std::optional<QString>& other);

} // namespace vantrop::AskFlow
