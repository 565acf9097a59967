#pragma once

#include "core/foundation/JSONValue.h"

#include <QByteArray>

namespace vantrop {

// Writes compact JSON (no white space) in UTF-8: members in key order, numbers as JSONValue::numberText, only
// the characters JSON requires escaped (the slash never is), unpaired surrogates as U+FFFD. Cannot fail.
class JSONWriter {
public:
    // Appends the text of `value` to `out`.
    static void write(const JSONValue& value, QByteArray& out);
};

} // namespace vantrop
