// Any bytes either fail with a JSONParseError inside the input, or parse to a value whose written text parses
// back to an equal value and is written again byte for byte the same.
#include "core/foundation/JSONParser.h"
#include "core/foundation/JSONWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace vantrop;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView input(data, static_cast<qsizetype>(size));
    JSONValue value;
    try {
        value = JSONParser::parse(input);
    } catch (const JSONParseError& error) {
        if (error.offset < 0 || error.offset > input.size() || error.reason.isEmpty())
            std::abort();
        return 0;
    }
    const QByteArray text = value.data();
    JSONValue again;
    try {
        again = JSONParser::parse(text);
    } catch (const JSONParseError&) {
        std::abort();
    }
    if (!(again == value) || qHash(again, 1) != qHash(value, 1) || again.data() != text)
        std::abort();
    return 0;
}
