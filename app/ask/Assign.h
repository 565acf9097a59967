// The setter step of the ask models: store a value only when it differs, so that only real changes are announced.
#pragma once

#include <utility>

namespace vantrop::ask {

// Stores `value` in `field` when they differ; true when it did.
template <typename T, typename U> bool assign(T& field, U&& value)
{
    if (field == value)
        return false;
    field = std::forward<U>(value);
    return true;
}

} // namespace vantrop::ask
