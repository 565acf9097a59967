/*
 * Turns a JSONValue tree into UTF-8 text appended to the caller's byte array. A recursive walk
 * picks the form by kind and passes the bytes through one shared Sink, which holds the write
 * position for the whole run. Writers either hand over finished bytes or reserve a worst-case
 * span, write through the raw cursor and then report where they stopped. The array has its proper
 * length only once the sink is destroyed, so nothing else may read or resize it before then.
 */
#include "core/foundation/JSONWriter.h"

#include "core/foundation/JSONText.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantrop {

namespace {

// Appends to a QByteArray through a raw cursor; the array is sized to its capacity while writing and cut back
// to the written length at the end.
class Sink {
public:
    explicit Sink(QByteArray& out) : m_out(out), m_start(out.size())
    {
        // Capacity the caller already has is used without reallocating: size 10 with capacity 1000
        // becomes 1000, while an empty array without capacity becomes 256. The bytes before
        // m_start are kept.
        m_out.resize(std::max<qsizetype>(m_out.capacity(), m_start + 256));
        m_cursor = m_out.data() + m_start;
        m_limit = m_out.data() + m_out.size();
    }
    // With two sinks on one array, each destructor would cut it to its own length.
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;
    ~Sink() { m_out.resize(m_cursor - m_out.data()); }

    // Makes room for `count` more bytes and returns the cursor.
    char* reserve(qsizetype count)
    {
        // Growing may move the array, so a pointer from an earlier reserve is dead after this;
        // callers must go on with the returned one.
        if (m_limit - m_cursor < count)
            grow(count);
        return m_cursor;
    }
    // The cursor must lie within the span last reserved, as no check is made here.
    void advanceTo(char* cursor) noexcept { m_cursor = cursor; }

    void put(char c)
    {
        reserve(1);
        *m_cursor++ = c;
    }
    void put(const char* text, qsizetype length)
    {
        reserve(length);
        std::memcpy(m_cursor, text, static_cast<size_t>(length));
        m_cursor += length;
    }

private:
    void grow(qsizetype count)
    {
        const qsizetype used = m_cursor - m_out.data();
        // Doubling keeps repeated small appends cheap; the second term serves a single request
        // larger than that. With size 256, 250 bytes used and 24584 wanted, the new size is 25090,
        // not 512.
        m_out.resize(std::max(m_out.size() * 2, used + count + 256));
        m_cursor = m_out.data() + used;
        m_limit = m_out.data() + m_out.size();
    }

    QByteArray& m_out;
    qsizetype m_start;
    char* m_cursor = nullptr;
    char* m_limit = nullptr;
};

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

void writeString(QStringView text, Sink& sink)
{
    const char16_t* const begin = text.utf16();
    const char16_t* const end = begin + text.size();
    const char16_t* in = begin;
    char* out = sink.reserve(2);
    *out++ = '"';
    sink.advanceTo(out);
    while (in < end) {
        // Working in chunks bounds the worst-case reservation: 4096 units ask for 24584 bytes at a
        // time, however long the text is.
        const char16_t* const stop = in + std::min<qsizetype>(end - in, chunkUnits);
        // One extra unit (the low half of a pair) may be read past `stop`.
        out = sink.reserve((stop - in) * maxBytesPerUnit + 8);
        while (in < stop) {
#if defined(__SSE2__)
            while (stop - in >= 8) {
                const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
                if (_mm_movemask_epi8(special(units)) != 0)
                    break;
                // The eight units are all in 0x20 to 0x7F here, so packing them to bytes loses
                // nothing.
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(units, units));
                in += 8;
                out += 8;
            }
            // The loop above can end exactly at `stop`; without this test the scalar code would
            // read one unit too many.
            if (in == stop)
                break;
            // For an 11-unit plain text, eight units are done and `last` is begin + 3, so the
            // store starts five bytes back, repeats those five and adds three. The test on `begin`
            // keeps `last` inside the text.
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
                // Testing against `end` rather than `stop` keeps a pair whole when a chunk
                // boundary splits it; the next chunk then starts after the low half. D83D DE00
                // gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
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
        sink.advanceTo(out);
    }
    sink.put('"');
}

void writeValue(const JSONValue& value, Sink& sink)
{
    switch (value.kind()) {
    case JSONValue::Kind::null:
        sink.put("null", 4);
        return;
    case JSONValue::Kind::boolean:
        if (*value.boolValue())
            sink.put("true", 4);
        else
            sink.put("false", 5);
        return;
    case JSONValue::Kind::number: {
        char* out = sink.reserve(json::numberBufferSize);
        // The number is formatted straight into the reserved span, and the returned length moves
        // the cursor.
        sink.advanceTo(out + json::formatNumber(*value.numberValue(), out));
        return;
    }
    case JSONValue::Kind::string:
        writeString(*value.stringValue(), sink);
        return;
    case JSONValue::Kind::array: {
        sink.put('[');
        bool first = true;
        for (const JSONValue& element : *value.arrayValue()) {
            if (!first)
                sink.put(',');
            first = false;
            // Each level of nesting takes a level of call stack.
            writeValue(element, sink);
        }
        sink.put(']');
        return;
    }
    case JSONValue::Kind::object: {
        sink.put('{');
        bool first = true;
        for (const auto& [name, member] : *value.objectValue()) {
            if (!first)
                sink.put(',');
            first = false;
            writeString(name, sink);
            sink.put(':');
            writeValue(member, sink);
        }
        sink.put('}');
        return;
    }
    }
}

} // namespace

void JSONWriter::write(const JSONValue& value, QByteArray& out)
{
    // The sink's destructor cuts `out` to the written length when this function ends.
    Sink sink(out);
    writeValue(value, sink);
}

} // namespace vantrop
