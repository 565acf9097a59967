/*
 * Works out which switches an answer card offers for its question, which options a choice card
 * has, and which card a chosen switch opens. The offer starts from what the text allows, then the
 * card's family removes the switch that would lead back to the same kind of card.
 */
#include "core/language/AskSwitch.h"

#include "core/foundation/TextHelpers.h"
#include "core/language/AskFlow.h"

namespace vantrop {

std::optional<AskCard> AskSwitches::card(AskSwitch option)
{
    switch (option) {
    case AskSwitch::translate:
        return AskCard::translation();
    case AskSwitch::grammar:
        return AskCard::grammar();
    case AskSwitch::ask:
        return AskCard::answer();
    // There is no card to open here, so callers must handle the empty result.
    case AskSwitch::explain:
        break;
    }
    return std::nullopt;
}

QList<AskSwitch> AskSwitches::offered(const AskCard& card, const QString& text,
                                      const std::optional<QString>& effectiveNativeLanguage)
{
    const AskFamily family = card.family();
    // These families get no switches, whatever the text is.
    if (family == AskFamily::choice || family == AskFamily::offTopic || family == AskFamily::needsContext)
        return {};
    const bool english = AskFlow::isEnglish(text, effectiveNativeLanguage);
    // A single word such as "hello" gets no grammar switch; "hello there" does when it is judged
    // English.
    const bool englishWords = english && splitWords(text).size() >= 2;
    const bool askable = !AskFlow::isLong(text);

    bool translate = english;
    bool grammar = englishWords;
    bool ask = askable;
    bool explain = true;
    switch (family) {
    case AskFamily::translation:
        translate = false;
        // Under a translation, explain needs an English text; under the other families it stays
        // on.
        explain = english;
        break;
    case AskFamily::answer:
        ask = false;
        break;
    case AskFamily::grammar:
        grammar = false;
        break;
    // The remaining families keep what the text alone allows.
    default:
        break;
    }

    QList<AskSwitch> result;
    if (translate)
        result.append(AskSwitch::translate);
    if (grammar)
        result.append(AskSwitch::grammar);
    if (ask)
        result.append(AskSwitch::ask);
    if (explain)
        result.append(AskSwitch::explain);
    return result;
}

QList<AskSwitch> AskSwitches::options(bool isLong)
{
    // Unlike offered(), this does not test whether the text is English.
    if (isLong)
        return {AskSwitch::translate, AskSwitch::grammar};
    return {AskSwitch::translate, AskSwitch::grammar, AskSwitch::ask};
}

} // namespace vantrop
