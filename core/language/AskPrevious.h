// What the feed answered last, sent with a routed question so the router can tell a follow-on question.
#pragma once

#include "core/foundation/JSONValue.h"
#include "core/language/AskCard.h"
#include "core/language/RouteKind.h"

#include <QString>
#include <QStringList>

#include <iterator>
#include <optional>
#include <utility>

namespace vantrop {

// The previous question, the kind of its card, its answer and the last round of its follow-up thread. Every text is
// trimmed and cut (in UTF-16 units, never splitting a pair) when the value is made.
struct AskPrevious {
    // The last question and answer of a follow-up thread, each trimmed and cut to maxRoundLength.
    struct Round {
        QString question;
        QString answer;

        Round(const QString& question, const QString& answer);
        bool operator==(const Round&) const = default;
    };

    static constexpr int maxTextLength = 500;
    static constexpr int maxResultLength = 600;
    static constexpr int maxRoundLength = 200;
    static constexpr int maxExtraLines = 2;

    QString text;
    RouteKind kind;
    QString result;
    std::optional<Round> lastRound;

    // Cuts text to maxTextLength and result to maxResultLength; the round is stored as it is.
    AskPrevious(const QString& text, RouteKind kind, const QString& result, std::optional<Round> lastRound);

    // {"text", "kind", "result", "lastRound": {"question", "answer"} or null}.
    JSONValue toJSON() const;

    // The first line and at most maxExtraLines further non-blank lines, each trimmed, joined with "\n".
    static QString resultText(const QString& firstLine, const QStringList& furtherLines);

    // The last item, searching backwards, whose family can be described to the router (translation, howToSay, answer,
    // grammar) and that passes `usable`; `usable` is only asked about such items.
    template <typename Items, typename FamilyOf, typename Usable>
    static std::optional<typename Items::value_type> lastUsable(const Items& items, FamilyOf familyOf, Usable usable)
    {
        for (auto it = std::rbegin(items); it != std::rend(items); ++it) {
            const std::optional<AskFamily> family = familyOf(*it);
            if (family && RouteKinds::fromFamily(*family) && usable(*it))
                return *it;
        }
        return std::nullopt;
    }

    bool operator==(const AskPrevious&) const = default;
};

} // namespace vantrop
