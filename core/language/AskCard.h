// The answer cards of the ask feed: where a question came from, which card answers it and the card families.
#pragma once

#include "core/foundation/RawEnum.h"
#include "core/language/RouteKind.h"

#include <QString>

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace vantrop {

// Where a question came from.
enum class AskOrigin { typed, pasted, pasteButton, screenshot, copied, grammarKey };

template <> struct RawValues<AskOrigin> {
    static constexpr std::array<std::pair<AskOrigin, std::string_view>, 6> table{{
        {AskOrigin::typed, "typed"},
        {AskOrigin::pasted, "pasted"},
        {AskOrigin::pasteButton, "pasteButton"},
        {AskOrigin::screenshot, "screenshot"},
        {AskOrigin::copied, "copied"},
        {AskOrigin::grammarKey, "grammarKey"},
    }};
};

// The family of a card: its case without the payload.
enum class AskFamily { translation, howToSay, answer, grammar, choice, offTopic, needsContext };

template <> struct RawValues<AskFamily> {
    static constexpr std::array<std::pair<AskFamily, std::string_view>, 7> table{{
        {AskFamily::translation, "translation"},
        {AskFamily::howToSay, "howToSay"},
        {AskFamily::answer, "answer"},
        {AskFamily::grammar, "grammar"},
        {AskFamily::choice, "choice"},
        {AskFamily::offTopic, "offTopic"},
        {AskFamily::needsContext, "needsContext"},
    }};
};

// The answer card of one question. howToSay carries its subject, choice whether the question was too long to ask; the
// other cards carry nothing.
class AskCard {
public:
    static AskCard howToSay(QString subject) { return AskCard(AskFamily::howToSay, std::move(subject), false); }
    static AskCard choice(bool isLong) { return AskCard(AskFamily::choice, {}, isLong); }
    static AskCard translation() { return AskCard(AskFamily::translation); }
    static AskCard answer() { return AskCard(AskFamily::answer); }
    static AskCard grammar() { return AskCard(AskFamily::grammar); }
    static AskCard offTopic() { return AskCard(AskFamily::offTopic); }
    static AskCard needsContext() { return AskCard(AskFamily::needsContext); }

    AskFamily family() const { return m_family; }
    // The subject of a howToSay card; empty for every other card.
    const QString& subject() const { return m_subject; }
    // Whether a choice card stands for a question too long to be asked; false for every other card.
    bool isLong() const { return m_long; }

    bool operator==(const AskCard&) const = default;

private:
    explicit AskCard(AskFamily family, QString subject = {}, bool isLong = false)
        : m_family(family), m_subject(std::move(subject)), m_long(isLong)
    {}

    AskFamily m_family;
    QString m_subject;
    bool m_long;
};

namespace RouteKinds {
// The kind under which an entry of the family is described to the router: none for choice, offTopic and needsContext.
std::optional<RouteKind> fromFamily(AskFamily family);
} // namespace RouteKinds

} // namespace vantrop
