#include "core/writing/GrammarMessage.h"

#include "core/writing/Graphemes.h"

namespace vantrop {

JSONValue GrammarMessage::json() const
{
    return JSONValue::object({
        {QStringLiteral("id"), id},
        {QStringLiteral("role"), role},
        {QStringLiteral("content"), firstGraphemes(content, GrammarAskLimits::contentChars)},
        {QStringLiteral("focus"), focus},
    });
}

} // namespace vantrop
