// The switches offered under an answer card, and the options of a choice card.
#pragma once

#include "core/foundation/RawEnum.h"
#include "core/language/AskCard.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace vantrop {

enum class AskSwitch { translate, grammar, ask, explain };

template <> struct RawValues<AskSwitch> {
    static constexpr std::array<std::pair<AskSwitch, std::string_view>, 4> table{{
        {AskSwitch::translate, "translate"},
        {AskSwitch::grammar, "grammar"},
        {AskSwitch::ask, "ask"},
        {AskSwitch::explain, "explain"},
    }};
};

namespace AskSwitches {

// The card a switch leads to; none for explain, which runs its own action.
std::optional<AskCard> card(AskSwitch option);

// The switches under a finished card for its question, in the order translate, grammar, ask, explain.
// `effectiveNativeLanguage` is the native language that the text-kind rules judge by.
QList<AskSwitch> offered(const AskCard& card, const QString& text,
                         const std::optional<QString>& effectiveNativeLanguage);

// The options of a choice card: without ask when the question is too long to be asked.
QList<AskSwitch> options(bool isLong);

} // namespace AskSwitches

} // namespace vantrop
