/*
 * Answers questions about a result from its stored fields on each call, caching nothing.
 */
#include "core/writing/WriteResult.h"

namespace vantrop {

bool WriteResult::isEnglish() const
{
    const QString lower = language.toLower();
    // The hyphen keeps out longer codes such as "enm".
    return lower == u"en" || lower.startsWith(u"en-");
}

bool WriteResult::hasGroups() const
{
    return sentenceCount >= 2 && !groups.isEmpty();
}

std::optional<WriteGroup> WriteResult::singleGroup() const
{
    if (sentenceCount == 1 && groups.size() == 1)
        return groups.first();
    return std::nullopt;
}

} // namespace vantrop
