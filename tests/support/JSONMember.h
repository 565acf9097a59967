// Reading members of JSON values in tests.
#pragma once

#include "core/foundation/JSONValue.h"

#include <QString>

namespace vantrop::test {

// The member of an object value, or null.
inline JSONValue member(const JSONValue& value, const char* name)
{
    const OptionalRef<JSONValue> found = value.member(QString::fromLatin1(name));
    return found ? *found : JSONValue();
}

} // namespace vantrop::test
