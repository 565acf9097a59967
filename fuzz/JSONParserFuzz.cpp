// Any bytes either fail with a JSONParseError inside the input, or parse to a value whose written text parses
// back to an equal value and is written again byte for byte the same. A value that parses is also read again as
// the elements of an array large enough for the parser's large-document memory: each element equals it.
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

    const QByteArrayView element = input.startsWith("\xEF\xBB\xBF") ? input.sliced(3) : input;
    constexpr qsizetype largeBytes = 40 * 1024;
    const qsizetype copies = largeBytes / (element.size() + 1) + 1;
    const auto repeated = [copies](QByteArrayView text) {
        QByteArray array = "[";
        for (qsizetype i = 0; i < copies; ++i) {
            if (i > 0)
                array += ',';
            array += text;
        }
        return array + ']';
    };
    const QByteArray many = repeated(element);
    JSONValue elements;
    try {
        elements = JSONParser::parse(many);
    } catch (const JSONParseError& error) {
        if (error.reason == QLatin1StringView("nesting too deep")) // the array is one level more
            return 0;
        std::abort();
    }
    const auto array = elements.arrayValue();
    if (!array || qsizetype(array->size()) != copies)
        std::abort();
    for (const JSONValue& element : *array) {
        if (!(element == value))
            std::abort();
    }
    if (elements.data() != repeated(text))
        std::abort();
    return 0;
}
