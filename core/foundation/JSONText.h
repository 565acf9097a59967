#pragma once

#include <QStringView>

#include <charconv>
#include <cmath>
#include <cstring>

// Text helpers shared by the JSON value, parser and writer.
namespace vantrop::json {

inline bool isAscii(QStringView text) noexcept
{
    char16_t bits = 0;
    for (const QChar c : text)
        bits |= c.unicode();
    return bits < 0x80;
}

constexpr int numberBufferSize = 32;

// Writes the number text of JSONValue::numberText into `buffer` and returns its length.
inline int formatNumber(double number, char* buffer) noexcept
{
    char* const end = buffer + numberBufferSize;
    if (!std::isfinite(number)) {
        std::memcpy(buffer, "null", 4);
        return 4;
    }
    const double magnitude = std::fabs(number);
    std::to_chars_result result;
    if (magnitude < 1e15 && std::trunc(number) == number)
        result = std::to_chars(buffer, end, static_cast<long long>(number)); // -0 becomes 0
    else if (magnitude < 1e-4 || magnitude >= 1e15)
        result = std::to_chars(buffer, end, number, std::chars_format::scientific);
    else
        result = std::to_chars(buffer, end, number, std::chars_format::fixed);
    return static_cast<int>(result.ptr - buffer);
}

} // namespace vantrop::json
