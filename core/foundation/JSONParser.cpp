#include "core/foundation/JSONParser.h"

#include "core/foundation/JSONArena.h"
#include "core/foundation/JSONText.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantrop {

namespace {

using Byte = unsigned char;

constexpr char16_t replacement = 0xFFFD;

bool isDigit(Byte c) noexcept
{
    return c >= '0' && c <= '9';
}

int hexValue(Byte c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The first byte at or after `p` that ends a plain ASCII run of a string: a quotation mark, a backslash, a byte
// below 0x20 or a byte from 0x80 up; `end` when there is none.
const Byte* scanPlain(const Byte* p, const Byte* end) noexcept
{
#if defined(__SSE2__)
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Signed compare: bytes from 0x80 up are negative, so "below 0x20" catches them too.
        const __m128i special = _mm_or_si128(
            _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)),
            _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))));
        const int mask = _mm_movemask_epi8(special);
        if (mask != 0)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p < end && *p >= 0x20 && *p < 0x80 && *p != '"' && *p != '\\')
        ++p;
    return p;
}

// Widens ASCII bytes to UTF-16 units.
char16_t* widen(const Byte* from, const Byte* to, char16_t* out) noexcept
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    while (to - from >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
        from += 16;
        out += 16;
    }
#endif
    while (from < to)
        *out++ = *from++;
    return out;
}

// The end of the string whose text starts at `p`: its closing quotation mark, or `end` when the string is not
// closed. Escapes are stepped over without being checked.
const Byte* closingQuote(const Byte* p, const Byte* end) noexcept
{
    for (;;) {
#if defined(__SSE2__)
        while (end - p >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const int mask = _mm_movemask_epi8(
                _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))));
            if (mask != 0) {
                p += __builtin_ctz(static_cast<unsigned>(mask));
                break;
            }
            p += 16;
        }
#endif
        while (p < end && *p != '"' && *p != '\\')
            ++p;
        if (p >= end || *p == '"')
            return p;
        if (end - p < 2)
            return end;
        p += 2;
    }
}

// Remembers recent short plain ASCII texts, so member names and values that recur share one allocation.
class TextCache {
public:
    static constexpr size_t maxLength = 64;

    // The remembered text equal to these bytes (at most maxLength), or nothing; `slot` is then where to store it.
    // Two slots per hash, so names that recur together in every object rarely push each other out.
    const QString* find(const Byte* bytes, size_t length, size_t& slot) const noexcept
    {
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        std::memcpy(&head, bytes, std::min<size_t>(length, 8));
        if (length > 8)
            std::memcpy(&tail, bytes + length - 8, 8);
        std::uint64_t hash = head * 0x9E3779B97F4A7C15ULL ^ tail * 0xC2B2AE3D27D4EB4FULL ^ length;
        hash ^= hash >> 31;
        hash *= 0xBF58476D1CE4E5B9ULL;
        slot = static_cast<size_t>(hash >> 58) * 2;
        for (size_t way = 0; way < 2; ++way) {
            const Entry& entry = m_entries[slot + way];
            if (entry.length == length && !entry.text.isNull() && std::memcmp(entry.bytes, bytes, length) == 0)
                return &entry.text;
        }
        return nullptr;
    }

    // Stores the text in the first slot of its pair; the text there moves to the second.
    void store(size_t slot, const Byte* bytes, size_t length, const QString& text)
    {
        Entry& entry = m_entries[slot];
        if (!entry.text.isNull()) {
            Entry& second = m_entries[slot + 1];
            second.text = std::move(entry.text);
            second.length = entry.length;
            std::memcpy(second.bytes, entry.bytes, entry.length);
            m_used[(slot + 1) / 64] |= std::uint64_t(1) << ((slot + 1) % 64);
        }
        entry.text = text;
        entry.length = static_cast<std::uint8_t>(length);
        std::memcpy(entry.bytes, bytes, length);
        m_used[slot / 64] |= std::uint64_t(1) << (slot % 64);
    }

    // Forgets every text stored since the last clear.
    void clear() noexcept
    {
        for (size_t word = 0; word < std::size(m_used); ++word) {
            for (std::uint64_t bits = m_used[word]; bits != 0; bits &= bits - 1)
                m_entries[word * 64 + size_t(__builtin_ctzll(bits))].text = QString();
            m_used[word] = 0;
        }
    }

private:
    static constexpr size_t slotCount = 128;
    struct Entry {
        QString text;
        std::uint8_t length = 0;
        Byte bytes[maxLength]; // the text's bytes, compared instead of its UTF-16 units
    };
    Entry m_entries[slotCount];
    std::uint64_t m_used[slotCount / 64] = {};
};

// Remembers recent short strings that needed decoding (escapes or non-ASCII), keyed by their raw bytes, so a
// value that recurs is decoded and allocated once per parse.
class RawTextCache {
public:
    static constexpr size_t maxLength = 48;

    // The remembered text read from these bytes (at most maxLength), or nothing; `slot` is then where to store it.
    const QString* find(const Byte* bytes, size_t length, size_t& slot, bool& ascii) const noexcept
    {
        std::uint64_t hash = length;
        if (length >= 8) {
            std::uint64_t head = 0;
            std::uint64_t tail = 0;
            std::memcpy(&head, bytes, 8);
            std::memcpy(&tail, bytes + length - 8, 8);
            hash ^= head * 0x9E3779B97F4A7C15ULL ^ tail * 0xC2B2AE3D27D4EB4FULL;
        } else {
            for (size_t i = 0; i < length; ++i)
                hash = hash * 0x100000001B3ULL ^ bytes[i];
            hash *= 0x9E3779B97F4A7C15ULL;
        }
        slot = static_cast<size_t>(hash >> 58) & (slotCount - 1);
        const Entry& entry = m_entries[slot];
        if (entry.length != length || entry.text.isNull() || std::memcmp(entry.bytes, bytes, length) != 0)
            return nullptr;
        ascii = entry.ascii;
        return &entry.text;
    }

    void store(size_t slot, const Byte* bytes, size_t length, const QString& text, bool ascii)
    {
        Entry& entry = m_entries[slot];
        entry.text = text;
        entry.length = static_cast<std::uint8_t>(length);
        entry.ascii = ascii;
        std::memcpy(entry.bytes, bytes, length);
        m_used |= std::uint64_t(1) << slot;
    }

    // Forgets every text stored since the last clear.
    void clear() noexcept
    {
        for (std::uint64_t bits = m_used; bits != 0; bits &= bits - 1)
            m_entries[size_t(__builtin_ctzll(bits))].text = QString();
        m_used = 0;
    }

private:
    static constexpr size_t slotCount = 64;
    struct Entry {
        QString text;
        std::uint8_t length = 0;
        bool ascii = false;
        Byte bytes[maxLength];
    };
    Entry m_entries[slotCount];
    std::uint64_t m_used = 0;
};

// The strings of one large document, cut from a few shared blocks of UTF-16: each string is an implicitly shared
// slice of its block (Qt's own sharing, so copies, changes and the release need nothing of the parser), and a block
// is freed with the last string that uses it. This spares a heap block per string, and its release.
class TextBlocks {
public:
    // 32 KiB blocks: a string kept from a document holds at most that much of it.
    static constexpr qsizetype blockUnits = 16 * 1024 - 32;
    static constexpr qsizetype ownBlockAbove = blockUnits / 8;

    TextBlocks() = default;
    ~TextBlocks() { drop(); }
    TextBlocks(const TextBlocks&) = delete;
    TextBlocks& operator=(const TextBlocks&) = delete;

    // Room for `units` units and a terminator at the returned cursor; nothing when the text should have its own
    // block.
    char16_t* room(qsizetype units)
    {
        if (units > ownBlockAbove)
            return nullptr;
        if (m_limit - m_cursor <= units)
            renew();
        return m_cursor;
    }

    // The text written from the cursor up to `end` (within the room asked for), as a slice of the block.
    QString take(char16_t* end) noexcept
    {
        *end = 0;
        m_block->ref();
        QString text(QString::DataPointer(m_block, m_cursor, end - m_cursor));
        m_cursor = end + 1;
        return text;
    }

private:
    using Block = QTypedArrayData<char16_t>;

    void renew()
    {
        drop();
        const auto [block, start] = Block::allocate(blockUnits);
        if (!block)
            throw std::bad_alloc();
        m_block = block;
        m_cursor = start;
        m_limit = start + blockUnits;
    }

    void drop() noexcept
    {
        if (m_block && !m_block->deref())
            Block::deallocate(m_block);
        m_block = nullptr;
        m_cursor = m_limit = nullptr;
    }

    Block* m_block = nullptr;
    char16_t* m_cursor = nullptr;
    char16_t* m_limit = nullptr;
};

struct Member {
    Member(QString&& name, JSONValue&& value, bool ascii) noexcept
        : name(std::move(name)), value(std::move(value)), ascii(ascii)
    {}

    QString name;
    JSONValue value;
    bool ascii;
};

// Stacks on which the elements and members of open containers collect, kept per thread so their memory is reused,
// and the text caches: member names are kept from one parse to the next (replies share their names), values only
// within one parse, so no value outlives its document here.
struct Scratch {
    static constexpr size_t keptBytes = 256 * 1024; // per stack; a parse that grows one mid-document is slower

    std::vector<JSONValue> elements;
    std::vector<Member> members;
    TextCache names;
    TextCache values;

    void reset()
    {
        values.clear();
        elements.clear();
        members.clear();
        if (elements.capacity() > keptBytes / sizeof(JSONValue))
            std::vector<JSONValue>().swap(elements);
        if (members.capacity() > keptBytes / sizeof(Member))
            std::vector<Member>().swap(members);
    }
};

thread_local Scratch scratch;

// Smaller documents allocate their containers on the heap, so a small value taken from one holds no arena.
constexpr std::ptrdiff_t minArenaDocument = 16 * 1024;
thread_local RawTextCache decodedValues; // values only, within one large parse

} // namespace

// The working state of one parse.
class JSONParserState {
public:
    JSONParserState(const Byte* begin, const Byte* end, TextBlocks* blocks = nullptr)
        : m_begin(begin), m_p(begin), m_end(end), m_elementStack(scratch.elements), m_memberStack(scratch.members),
          m_blocks(blocks), m_shareDecoded(end - begin >= minDecodedSharing)
    {
        scratch.reset();
    }
    ~JSONParserState()
    {
        scratch.reset();
        if (m_shareDecoded)
            decodedValues.clear();
    }
    JSONParserState(const JSONParserState&) = delete;
    JSONParserState& operator=(const JSONParserState&) = delete;

    JSONValue parseDocument()
    {
        skipWhitespace();
        JSONValue value = parseValue();
        skipWhitespace();
        if (m_p != m_end)
            fail(m_p, "unexpected trailing content");
        return value;
    }

private:
    [[noreturn]] void fail(const Byte* at, const char* reason) const
    {
        throw JSONParseError(at - m_begin, QString::fromLatin1(reason));
    }

    void skipWhitespace() noexcept
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    JSONValue parseValue()
    {
        if (m_p >= m_end)
            fail(m_end, "unexpected end");
        switch (*m_p) {
        case '"': {
            bool ascii = false;
            QString text = m_shareDecoded ? parseShared<true>(scratch.values, maxSharedValue, ascii, true)
                                          : parseShared(scratch.values, maxSharedValue, ascii, true);
            return JSONValue(std::move(text), ascii ? JSONValue::formNFC : JSONValue::formUnknown);
        }
        case '-':
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9':
            return JSONValue(parseNumber());
        case '[':
            return parseArray();
        case '{':
            return parseObject();
        case 't':
            expectLiteral("true", "expected true");
            return JSONValue(true);
        case 'f':
            expectLiteral("false", "expected false");
            return JSONValue(false);
        case 'n':
            expectLiteral("null", "expected null");
            return JSONValue();
        default:
            fail(m_p, "unexpected character");
        }
    }

    void expectLiteral(const char* literal, const char* reason)
    {
        const size_t length = std::strlen(literal);
        if (static_cast<size_t>(m_end - m_p) < length || std::memcmp(m_p, literal, length) != 0)
            fail(m_p, reason);
        m_p += length;
    }

    double parseNumber()
    {
        const Byte* const start = m_p;
        const bool negative = *m_p == '-';
        if (negative)
            ++m_p;
        if (m_p >= m_end || !isDigit(*m_p))
            fail(m_p, "invalid number");
        const Byte* const digits = m_p;
        if (*m_p == '0') {
            ++m_p;
        } else {
            while (m_p < m_end && isDigit(*m_p))
                ++m_p;
        }
        const Byte* const integerEnd = m_p;
        const Byte* fractionEnd = m_p;
        if (m_p < m_end && *m_p == '.') {
            ++m_p;
            if (m_p >= m_end || !isDigit(*m_p))
                fail(m_p, "invalid fraction");
            while (m_p < m_end && isDigit(*m_p))
                ++m_p;
            fractionEnd = m_p;
        }
        bool exponent = false;
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (m_p >= m_end || !isDigit(*m_p))
                fail(m_p, "invalid exponent");
            while (m_p < m_end && isDigit(*m_p))
                ++m_p;
            exponent = true;
        }
        const std::ptrdiff_t fractionDigits = fractionEnd == integerEnd ? 0 : fractionEnd - integerEnd - 1;
        if (!exponent && (integerEnd - digits) + fractionDigits <= 15) {
            // Exact: at most 15 digits fit a double's 53-bit significand, 10^k (k <= 15) is exact too, and one
            // IEEE division of exact operands is correctly rounded.
            static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
            qint64 mantissa = 0;
            for (const Byte* d = digits; d < integerEnd; ++d)
                mantissa = mantissa * 10 + (*d - '0');
            for (const Byte* d = integerEnd + 1; d < fractionEnd; ++d)
                mantissa = mantissa * 10 + (*d - '0');
            const double number = static_cast<double>(mantissa) / powers[fractionDigits];
            return negative ? -number : number;
        }
        double number = 0;
        const auto result =
            std::from_chars(reinterpret_cast<const char*>(start), reinterpret_cast<const char*>(m_p), number);
        if (result.ec != std::errc() || result.ptr != reinterpret_cast<const char*>(m_p))
            fail(m_p, "invalid number");
        return number;
    }

    // Reads four hexadecimal digits at `at`.
    char16_t readHex4(const Byte* at) const
    {
        if (m_end - at < 4)
            fail(at, "short \\u escape");
        unsigned unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexValue(at[i]);
            if (digit < 0)
                fail(at + i + 1, "invalid hex digit");
            unit = unit << 4 | unsigned(digit);
        }
        return static_cast<char16_t>(unit);
    }

    // Decodes one UTF-8 sequence starting at the lead byte `p` (0x80 and above); an ill-formed sequence gives one
    // U+FFFD per maximal subpart.
    const Byte* decodeUTF8(const Byte* p, char16_t*& out) const noexcept
    {
        const Byte lead = *p;
        const auto continuation = [this](const Byte* at, Byte low, Byte high) {
            return at < m_end && *at >= low && *at <= high;
        };
        if (lead >= 0xC2 && lead <= 0xDF) {
            if (continuation(p + 1, 0x80, 0xBF)) {
                *out++ = static_cast<char16_t>((lead & 0x1F) << 6 | (p[1] & 0x3F));
                return p + 2;
            }
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            const Byte low = lead == 0xE0 ? 0xA0 : 0x80;
            const Byte high = lead == 0xED ? 0x9F : 0xBF;
            if (continuation(p + 1, low, high)) {
                if (continuation(p + 2, 0x80, 0xBF)) {
                    *out++ = static_cast<char16_t>((lead & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
                    return p + 3;
                }
                *out++ = replacement;
                return p + 2;
            }
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            const Byte low = lead == 0xF0 ? 0x90 : 0x80;
            const Byte high = lead == 0xF4 ? 0x8F : 0xBF;
            if (continuation(p + 1, low, high)) {
                if (continuation(p + 2, 0x80, 0xBF)) {
                    if (continuation(p + 3, 0x80, 0xBF)) {
                        const char32_t scalar = char32_t(lead & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 |
                                                char32_t(p[2] & 0x3F) << 6 | char32_t(p[3] & 0x3F);
                        *out++ = static_cast<char16_t>(0xD800 + ((scalar - 0x10000) >> 10));
                        *out++ = static_cast<char16_t>(0xDC00 + ((scalar - 0x10000) & 0x3FF));
                        return p + 4;
                    }
                    *out++ = replacement;
                    return p + 3;
                }
                *out++ = replacement;
                return p + 2;
            }
        }
        *out++ = replacement;
        return p + 1;
    }

    // Decodes the escape whose backslash is at `p` and returns the position after it.
    const Byte* decodeEscape(const Byte* p, char16_t*& out) const
    {
        if (p + 1 >= m_end)
            fail(m_end, "unterminated escape");
        switch (p[1]) {
        case '"':
        case '\\':
        case '/':
            *out++ = p[1];
            return p + 2;
        case 'b':
            *out++ = u'\b';
            return p + 2;
        case 'f':
            *out++ = u'\f';
            return p + 2;
        case 'n':
            *out++ = u'\n';
            return p + 2;
        case 'r':
            *out++ = u'\r';
            return p + 2;
        case 't':
            *out++ = u'\t';
            return p + 2;
        case 'u':
            break;
        default:
            fail(p + 2, "invalid escape");
        }
        const char16_t unit = readHex4(p + 2);
        const Byte* next = p + 6;
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            *out++ = replacement;
        } else if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (m_end - next >= 2 && next[0] == '\\' && next[1] == 'u') {
                const char16_t second = readHex4(next + 2);
                if (second >= 0xDC00 && second <= 0xDFFF) {
                    *out++ = unit;
                    *out++ = second;
                    return next + 6;
                }
            }
            *out++ = replacement; // the second escape, if any, is read again on its own
        } else {
            *out++ = unit;
        }
        return next;
    }

    // Reads the string whose opening quotation mark is at the position. `ascii` tells whether every unit is ASCII.
    // With `Share`, a short string that needs decoding is shared with an earlier one of the same bytes.
    template <bool Share = false> QString parseString(bool& ascii)
    {
        const Byte* const start = m_p + 1;
        const Byte* p = scanPlain(start, m_end);
        if (p < m_end && *p == '"') {
            m_p = p + 1;
            ascii = true;
            return latin1Text(start, p, true);
        }
        // No string has more UTF-16 units than UTF-8 bytes, so a closed string is decoded into a buffer of its
        // byte length; an unclosed one (which fails below) into one that grows as needed.
        const Byte* const close = closingQuote(p, m_end);
        [[maybe_unused]] size_t slot = 0;
        [[maybe_unused]] const size_t rawLength = static_cast<size_t>(close - start);
        [[maybe_unused]] const bool share = Share && close < m_end && rawLength <= RawTextCache::maxLength;
        if constexpr (Share) {
            if (share) {
                if (const QString* known = decodedValues.find(start, rawLength, slot, ascii)) {
                    m_p = close + 1;
                    return *known;
                }
            }
        }
        qsizetype capacity = close < m_end ? (close - start) + 2 : (p - start) + 64;
        QString text;
        char16_t* base = m_blocks && close < m_end ? m_blocks->room(capacity) : nullptr;
        bool inBlock = base != nullptr;
        if (!inBlock) {
            text = QString(capacity, Qt::Uninitialized);
            base = reinterpret_cast<char16_t*>(text.data());
        }
        char16_t* out = widen(start, p, base);
        const auto reserve = [&](qsizetype units) {
            const qsizetype used = out - base;
            if (capacity - used >= units)
                return;
            capacity = std::max(capacity * 2, used + units);
            if (inBlock) { // not reached for a closed string: it has no more units than bytes
                text = QString(reinterpret_cast<const QChar*>(base), used);
                inBlock = false;
            }
            text.resize(capacity);
            base = reinterpret_cast<char16_t*>(text.data());
            out = base + used;
        };
        char16_t high = 0;
        for (;;) {
            if (p >= m_end)
                fail(m_end, "unterminated string");
            const Byte c = *p;
            if (c == '"')
                break;
            if (c == '\\') {
                reserve(2);
                const char16_t* const before = out;
                p = decodeEscape(p, out);
                for (const char16_t* unit = before; unit < out; ++unit)
                    high |= *unit;
            } else if (c < 0x20) {
                fail(p + 1, "control character in string");
            } else if (c >= 0x80) {
                reserve(2);
                p = decodeUTF8(p, out);
                high |= 0x80;
            } else {
                const Byte* const run = scanPlain(p, m_end);
                reserve(run - p);
                out = widen(p, run, out);
                p = run;
            }
        }
        m_p = p + 1;
        ascii = high < 0x80;
        if (inBlock) {
            text = m_blocks->take(out);
        } else {
            const qsizetype length = out - base;
            text.resize(length);
            if (capacity - length > 256)
                text.squeeze();
        }
        if constexpr (Share) {
            if (share)
                decodedValues.store(slot, start, rawLength, text, ascii);
        }
        return text;
    }

    // The text of plain ASCII bytes; in a large document's text blocks when `inBlock`.
    QString latin1Text(const Byte* from, const Byte* to, bool inBlock)
    {
        if (inBlock && m_blocks && to > from) {
            if (char16_t* const out = m_blocks->room(to - from))
                return m_blocks->take(widen(from, to, out));
        }
        return QString::fromLatin1(reinterpret_cast<const char*>(from), to - from);
    }

    // A string, shared with an earlier equal one when it is plain ASCII of at most `maxLength` bytes. Texts the
    // cache keeps beyond this parse must not be `inBlock`.
    template <bool Share = false> QString parseShared(TextCache& cache, size_t maxLength, bool& ascii, bool inBlock)
    {
        const Byte* const start = m_p + 1;
        const Byte* const p = scanPlain(start, m_end);
        const size_t length = static_cast<size_t>(p - start);
        if (p >= m_end || *p != '"' || length > maxLength)
            return parseString<Share>(ascii);
        m_p = p + 1;
        ascii = true;
        size_t slot = 0;
        if (const QString* known = cache.find(start, length, slot))
            return *known;
        QString text = latin1Text(start, p, inBlock);
        cache.store(slot, start, length, text);
        return text;
    }

    // Elements and members collect on shared stacks and move into containers of the exact size at the end.
    JSONValue parseArray()
    {
        if (++m_depth > JSONParser::maxDepth)
            fail(m_p, "nesting too deep");
        ++m_p;
        skipWhitespace();
        if (m_p < m_end && *m_p == ']') {
            ++m_p;
            --m_depth;
            return JSONValue(JSONArray());
        }
        const size_t base = m_elementStack.size();
        for (;;) {
            skipWhitespace();
            m_elementStack.push_back(parseValue());
            skipWhitespace();
            if (m_p >= m_end)
                fail(m_end, "unexpected end");
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p == ']') {
                ++m_p;
                break;
            }
            fail(m_p, "expected ',' or ']'");
        }
        --m_depth;
        const auto first = m_elementStack.begin() + static_cast<std::ptrdiff_t>(base);
        JSONArray elements(std::make_move_iterator(first), std::make_move_iterator(m_elementStack.end()));
        m_elementStack.erase(first, m_elementStack.end());
        return JSONValue(std::move(elements));
    }

    JSONValue parseObject()
    {
        if (++m_depth > JSONParser::maxDepth)
            fail(m_p, "nesting too deep");
        ++m_p;
        skipWhitespace();
        if (m_p < m_end && *m_p == '}') {
            ++m_p;
            --m_depth;
            return JSONValue(JSONObject());
        }
        const size_t base = m_memberStack.size();
        for (;;) {
            skipWhitespace();
            if (m_p >= m_end || *m_p != '"')
                fail(m_p, "expected key");
            bool ascii = false;
            QString name = parseShared(scratch.names, maxSharedName, ascii, false);
            skipWhitespace();
            if (m_p >= m_end || *m_p != ':')
                fail(m_p, "expected ':'");
            ++m_p;
            skipWhitespace();
            m_memberStack.emplace_back(std::move(name), parseValue(), ascii);
            skipWhitespace();
            if (m_p >= m_end)
                fail(m_end, "unexpected end");
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p == '}') {
                ++m_p;
                break;
            }
            fail(m_p, "expected ',' or '}'");
        }
        --m_depth;
        JSONObject object;
        object.m_entries.reserve(m_memberStack.size() - base);
        if (distinctAsciiNames(base)) {
            for (size_t i = base; i < m_memberStack.size(); ++i)
                object.m_entries.emplace_back(std::move(m_memberStack[i].name), std::move(m_memberStack[i].value));
        } else {
            for (size_t i = base; i < m_memberStack.size(); ++i) {
                Member& member = m_memberStack[i];
                object.insertOrAssign(std::move(member.name), std::move(member.value), member.ascii);
            }
        }
        m_memberStack.erase(m_memberStack.begin() + static_cast<std::ptrdiff_t>(base), m_memberStack.end());
        return JSONValue(std::move(object));
    }

    // True when the members from `base` on form a small object of ASCII names without repeats, which needs no
    // canonical forms and no hash table.
    bool distinctAsciiNames(size_t base) const noexcept
    {
        const size_t end = m_memberStack.size();
        if (end - base > JSONObject::linearLimit)
            return false;
        for (size_t i = base; i < end; ++i) {
            if (!m_memberStack[i].ascii)
                return false;
            const QString& name = m_memberStack[i].name;
            for (size_t j = base; j < i; ++j) {
                // Names read through the text cache share their data, so equal data is a repeat.
                const QString& other = m_memberStack[j].name;
                if (name.size() == other.size() &&
                    (name.constData() == other.constData() ||
                     std::memcmp(name.constData(), other.constData(), size_t(name.size()) * sizeof(QChar)) == 0))
                    return false;
            }
        }
        return true;
    }

    const Byte* const m_begin;
    const Byte* m_p;
    const Byte* const m_end;
    static constexpr size_t maxSharedName = TextCache::maxLength;
    static constexpr size_t maxSharedValue = 32;
    // Documents this small rarely repeat a value that needs decoding, so they skip the lookups.
    static constexpr std::ptrdiff_t minDecodedSharing = 4096;

    int m_depth = 0;
    std::vector<JSONValue>& m_elementStack;
    std::vector<Member>& m_memberStack;
    TextBlocks* const m_blocks; // a large document's strings, or nothing
    const bool m_shareDecoded;
};

JSONValue JSONParser::parse(QByteArrayView bytes)
{
    const auto* begin = reinterpret_cast<const Byte*>(bytes.data());
    const auto* end = begin + bytes.size();
    if (end - begin >= 3 && begin[0] == 0xEF && begin[1] == 0xBB && begin[2] == 0xBF)
        begin += 3;
    if (end - begin < minArenaDocument) {
        JSONParserState state(begin, end);
        return state.parseDocument();
    }
    // A large document's containers share a few big chunks of memory instead of one heap block each, and its
    // strings a few blocks of text.
    const json::Arena::Scope arena;
    TextBlocks blocks;
    JSONParserState state(begin, end, &blocks);
    return state.parseDocument();
}

JSONValue JSONParser::parse(const QString& text)
{
    return parse(QByteArrayView(text.toUtf8()));
}

} // namespace vantrop
