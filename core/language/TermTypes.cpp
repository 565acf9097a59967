/*
 * Settles the kind of an entry: normalize() takes a kind that canonical() accepts and otherwise
 * lets the number of words decide.
 */
#include "core/language/TermTypes.h"

#include "core/foundation/TextHelpers.h"

namespace vantrop {

std::optional<QString> TermTypes::canonical(const std::optional<QString>& kind)
{
    if (!kind)
        return std::nullopt;
    if (*kind == word || *kind == phrase || *kind == sentence)
        return *kind;
    if (*kind == QLatin1String("article"))
        return sentence;
    // "note" and "expression" end here too, so normalize() judges a text given with either by its
    // word count.
    return std::nullopt;
}

QString TermTypes::normalize(const QString& text, const std::optional<QString>& kind)
{
    if (const std::optional<QString> known = canonical(kind))
        return *known;
    return byWordCount(text);
}

QString TermTypes::byWordCount(const QString& text)
{
    const qsizetype words = splitWords(text).size();
    if (words <= 1)
        return word;
    return words <= 8 ? phrase : sentence;
}

} // namespace vantrop
