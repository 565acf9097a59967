// The texts of the settings form that follow the interface language.
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace vantrop::settings {

// A text of the form, built again in the interface language each time it is read; empty: none.
using Words = std::function<QString()>;

inline QString told(const Words& words)
{
    return words ? words() : QString();
}

// A text as it came (the host's), or none.
inline Words given(std::optional<QString> text)
{
    if (!text)
        return {};
    return [text = std::move(*text)] { return text; };
}

} // namespace vantrop::settings
