/*
 * Remembers the text of a paste into a blank input until the input differs from it.
 */
#include "core/language/AskInputSource.h"

#include "core/foundation/TextHelpers.h"

namespace vantrop {

void AskInputSource::notePaste(const QString& before, const QString& after)
{
    // A paste beside existing text gives a mixed input, which no longer counts as pasted.
    if (isNotBlank(before))
        pasted.reset();
    else
        pasted = after;
}

void AskInputSource::noteEdit(const QString& text)
{
    if (pasted && *pasted != text)
        pasted.reset();
}

} // namespace vantrop
