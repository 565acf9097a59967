// One translation as the translate service returns and caches it.
#pragma once

#include <QString>

#include <optional>

namespace vantrop {

struct Translation {
    QString text;                    // the text that was translated, after clipping
    QString translated;              // empty when the reply carried none
    std::optional<QString> termType; // "word", "phrase" or "sentence" when the
                                     // server classified the text

    bool operator==(const Translation&) const = default;
};

} // namespace vantrop
