/*
 * Condenses the last answer into a small JSON value for the router. The constructors trim and cut
 * the texts once, so toJSON() can write the members as they stand; resultText() prepares a short
 * result from the lines of a card.
 */
#include "core/language/AskPrevious.h"

#include "core/foundation/TextHelpers.h"

namespace vantrop {

namespace {

// Trimming comes first, so leading white space does not use up the limit.
QString trimmedCut(const QString& text, int maxUnits)
{
    return cutUTF16(trimmed(text), maxUnits);
}

} // namespace

AskPrevious::Round::Round(const QString& question, const QString& answer)
    : question(trimmedCut(question, maxRoundLength)), answer(trimmedCut(answer, maxRoundLength))
{}

AskPrevious::AskPrevious(const QString& text, RouteKind kind, const QString& result, std::optional<Round> lastRound)
    : text(trimmedCut(text, maxTextLength)), kind(kind), result(trimmedCut(result, maxResultLength)),
      lastRound(std::move(lastRound))
{}

JSONValue AskPrevious::toJSON() const
{
    // Stays null without a round, so the "lastRound" member is present either way.
    JSONValue round = nullptr;
    if (lastRound)
        round = JSONValue::object(
            {{QStringLiteral("question"), lastRound->question}, {QStringLiteral("answer"), lastRound->answer}});
    return JSONValue::object({
        {QStringLiteral("text"), text},
        {QStringLiteral("kind"), rawValue(kind)},
        {QStringLiteral("result"), result},
        {QStringLiteral("lastRound"), round},
    });
}

QString AskPrevious::resultText(const QString& firstLine, const QStringList& furtherLines)
{
    QStringList lines;
    const QString first = trimmed(firstLine);
    if (!first.isEmpty())
        lines.append(first);
    int extra = 0;
    for (const QString& line : furtherLines) {
        // Blank lines are skipped without being counted: first line "A" with further lines "",
        // "B", "C", "D" gives A, B and C.
        if (extra == maxExtraLines)
            break;
        const QString kept = trimmed(line);
        if (kept.isEmpty())
            continue;
        lines.append(kept);
        ++extra;
    }
    return lines.join(u'\n');
}

} // namespace vantrop
