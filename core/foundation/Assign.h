// Stores a new value in a field and says whether it differed: a property's setter announces its change only then.
#pragma once

#include <utility>

namespace vantrop {

template <class T, class U = T> bool assign(T& field, U&& value)
{
    if (field == value)
        return false;
    field = std::forward<U>(value);
    return true;
}

} // namespace vantrop
