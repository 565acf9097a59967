#include "core/foundation/JSONWriter.h"

#include "core/foundation/JSONText.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantrop {

namespace {

// Appends to a QByteArray through a raw cursor that the writing functions pass along and return, so the cursor
// and the end of the room stay in registers: kept in memory, the loads of a cursor that is stored again for every
// few bytes written stall now and then on the stores to the output, depending on where the stack happens to lie.
// The array is sized to its capacity while writing and cut back to the written length at the end.
class Sink {
public:
    struct Cursor {
        char* at;
        char* limit;
    };

    explicit Sink(QByteArray& out) : m_out(out), m_start(out.size())
    {
        m_out.resize(std::max<qsizetype>(m_out.capacity(), m_start + 256));
    }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    Cursor start() noexcept { return {m_out.data() + m_start, m_out.data() + m_out.size()}; }
    void finish(Cursor cursor) { m_out.resize(cursor.at - m_out.data()); }

    // The cursor, with room for `count` more bytes.
    Cursor room(Cursor cursor, qsizetype count)
    {
        if (cursor.limit - cursor.at < count) [[unlikely]]
            return grow(cursor, count);
        return cursor;
    }

private:
    Cursor grow(Cursor cursor, qsizetype count)
    {
        const qsizetype used = cursor.at - m_out.data();
        m_out.resize(std::max(m_out.size() * 2, used + count + 256));
        return {m_out.data() + used, m_out.data() + m_out.size()};
    }

    QByteArray& m_out;
    qsizetype m_start;
};

using Cursor = Sink::Cursor;

Cursor put(Sink& sink, Cursor cursor, const char* text, qsizetype length)
{
    cursor = sink.room(cursor, length);
    std::memcpy(cursor.at, text, static_cast<size_t>(length));
    cursor.at += length;
    return cursor;
}

Cursor put(Sink& sink, Cursor cursor, char c)
{
    cursor = sink.room(cursor, 1);
    *cursor.at++ = c;
    return cursor;
}

// Bytes written for one UTF-16 unit, at most: "\u001f" is six.
constexpr qsizetype maxBytesPerUnit = 6;
constexpr qsizetype chunkUnits = 4096;

char* writeEscaped(char* out, char16_t c) noexcept
{
    static constexpr char hex[] = "0123456789abcdef";
    *out++ = '\\';
    switch (c) {
    case '\b':
        *out++ = 'b';
        break;
    case '\t':
        *out++ = 't';
        break;
    case '\n':
        *out++ = 'n';
        break;
    case '\f':
        *out++ = 'f';
        break;
    case '\r':
        *out++ = 'r';
        break;
    case '"':
        *out++ = '"';
        break;
    case '\\':
        *out++ = '\\';
        break;
    default:
        *out++ = 'u';
        *out++ = '0';
        *out++ = '0';
        *out++ = hex[c >> 4];
        *out++ = hex[c & 0xF];
        break;
    }
    return out;
}

#if defined(__SSE2__)
// Marks the units that are not written as themselves: below 0x20 or from 0x80 up (signed compare: 0x8000 and above
// are negative), or " or \.
__m128i special(__m128i units) noexcept
{
    return _mm_or_si128(
        _mm_or_si128(_mm_cmplt_epi16(units, _mm_set1_epi16(0x20)), _mm_cmpgt_epi16(units, _mm_set1_epi16(0x7F))),
        _mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16('"')), _mm_cmpeq_epi16(units, _mm_set1_epi16('\\'))));
}
#endif

Cursor writeString(QStringView text, Sink& sink, Cursor cursor)
{
    const char16_t* const begin = text.utf16();
    const char16_t* const end = begin + text.size();
    const char16_t* in = begin;
    // Room for short texts at once: the quotation marks, and the units of the first chunk.
    cursor = sink.room(cursor, std::min<qsizetype>(end - in, chunkUnits) * maxBytesPerUnit + 10);
    char* out = cursor.at;
    *out++ = '"';
    while (in < end) {
        const char16_t* const stop = in + std::min<qsizetype>(end - in, chunkUnits);
        // One extra unit (the low half of a pair) may be read past `stop`.
        cursor.at = out;
        cursor = sink.room(cursor, (stop - in) * maxBytesPerUnit + 10);
        out = cursor.at;
        while (in < stop) {
#if defined(__SSE2__)
            while (stop - in >= 8) {
                const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
                if (_mm_movemask_epi8(special(units)) != 0)
                    break;
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(units, units));
                in += 8;
                out += 8;
            }
            if (in == stop)
                break;
            if (stop - in < 8 && stop - begin >= 8) {
                // The last few units in one step with the final eight: when all eight are plain, those before `in`
                // were written one byte each just before the cursor.
                const char16_t* const last = stop - 8;
                const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last));
                if (_mm_movemask_epi8(special(units)) == 0) {
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(out - (in - last)), _mm_packus_epi16(units, units));
                    out += stop - in;
                    in = stop;
                    break;
                }
            }
#endif
            const char16_t c = *in++;
            if (c < 0x80) {
                if (c < 0x20 || c == '"' || c == '\\')
                    out = writeEscaped(out, c);
                else
                    *out++ = static_cast<char>(c);
            } else if (c < 0x800) {
                *out++ = static_cast<char>(0xC0 | (c >> 6));
                *out++ = static_cast<char>(0x80 | (c & 0x3F));
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                char32_t scalar = 0xFFFD;
                if (c <= 0xDBFF && in < end && *in >= 0xDC00 && *in <= 0xDFFF)
                    scalar = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(*in++) - 0xDC00);
                if (scalar >= 0x10000) {
                    *out++ = static_cast<char>(0xF0 | (scalar >> 18));
                    *out++ = static_cast<char>(0x80 | ((scalar >> 12) & 0x3F));
                    *out++ = static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
                    *out++ = static_cast<char>(0x80 | (scalar & 0x3F));
                } else {
                    *out++ = '\xEF';
                    *out++ = '\xBF';
                    *out++ = '\xBD';
                }
            } else {
                *out++ = static_cast<char>(0xE0 | (c >> 12));
                *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                *out++ = static_cast<char>(0x80 | (c & 0x3F));
            }
        }
    }
    *out++ = '"';
    cursor.at = out;
    return cursor;
}

Cursor writeValue(const JSONValue& value, Sink& sink, Cursor cursor)
{
    switch (value.kind()) {
    case JSONValue::Kind::null:
        return put(sink, cursor, "null", 4);
    case JSONValue::Kind::boolean:
        return *value.boolValue() ? put(sink, cursor, "true", 4) : put(sink, cursor, "false", 5);
    case JSONValue::Kind::number:
        cursor = sink.room(cursor, json::numberBufferSize);
        cursor.at += json::formatNumber(*value.numberValue(), cursor.at);
        return cursor;
    case JSONValue::Kind::string:
        return writeString(*value.stringValue(), sink, cursor);
    case JSONValue::Kind::array: {
        cursor = put(sink, cursor, '[');
        bool first = true;
        for (const JSONValue& element : *value.arrayValue()) {
            if (!first)
                cursor = put(sink, cursor, ',');
            first = false;
            cursor = writeValue(element, sink, cursor);
        }
        return put(sink, cursor, ']');
    }
    case JSONValue::Kind::object: {
        cursor = put(sink, cursor, '{');
        bool first = true;
        for (const auto& [name, member] : *value.objectValue()) {
            if (!first)
                cursor = put(sink, cursor, ',');
            first = false;
            cursor = writeString(name, sink, cursor);
            cursor = put(sink, cursor, ':');
            cursor = writeValue(member, sink, cursor);
        }
        return put(sink, cursor, '}');
    }
    }
    return cursor;
}

} // namespace

void JSONWriter::write(const JSONValue& value, QByteArray& out)
{
    Sink sink(out);
    sink.finish(writeValue(value, sink, sink.start()));
}

} // namespace vantrop
