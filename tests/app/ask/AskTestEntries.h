// Entries for the ask views' tests: `entry(text, card, origin, redone, standalone)`.
#pragma once

#include "app/ask/AskEntry.h"

#include <memory>
#include <optional>

namespace vantrop::test {

inline std::shared_ptr<AskEntry> entry(const QString& text, std::optional<AskCard> card,
                                       AskOrigin origin = AskOrigin::typed, bool redone = false,
                                       bool standalone = false)
{
    AskEntry::Init init;
    init.text = text;
    init.origin = origin;
    init.redone = redone;
    init.card = std::move(card);
    init.standalone = standalone;
    return AskEntry::create(std::move(init));
}

} // namespace vantrop::test
