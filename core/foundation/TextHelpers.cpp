/*
 * Trims, splits, cuts, counts and escapes UTF-16 text without tearing a surrogate pair apart. Many
 * of the loops step through scalarAt, which reports one or two units, so a pair is judged and
 * copied as a whole. Blank tests and trimming rest on two index searches, one from each end.
 * Percent decoding gathers raw bytes first and lets wellFormedLength decide which of them become
 * text. Results are new strings and no state is kept between calls.
 */
#include "core/foundation/TextHelpers.h"

#include <QTextBoundaryFinder>

namespace vantrop {

namespace {

struct Scalar {
    char32_t value;
    qsizetype length; // 1 or 2 UTF-16 units
};

// The scalar at `i`; an unpaired surrogate stands for itself (never white space).
Scalar scalarAt(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        return {QChar::surrogateToUcs4(c, text[i + 1]), 2};
    }
    // The length is at least 1, so a loop that advances by it always ends. The caller must pass an
    // index inside the text.
    return {c.unicode(), 1};
}

bool isHexDigit(char32_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects a character that isHexDigit accepted; anything else would fall through to the last line
// and give a meaningless number.
int hexValue(char32_t c)
{
    if (c >= '0' && c <= '9') {
        return int(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return int(c - 'a' + 10);
    }
    return int(c - 'A' + 10);
}

bool inRange(unsigned char byte, unsigned char low, unsigned char high)
{
    return byte >= low && byte <= high;
}

// Length of the complete well-formed UTF-8 sequence starting at bytes[i], or 0 when there is none.
std::size_t wellFormedLength(const std::vector<unsigned char>& bytes, std::size_t i)
{
    const std::size_t left = bytes.size() - i;
    const unsigned char b0 = bytes[i];
    auto at = [&](std::size_t k) { return bytes[i + k]; };
    if (b0 <= 0x7F) {
        return 1;
    }
    // C0 and C1 are left out because they could only start overlong forms of ASCII. The length
    // test comes first, so at() never reads past the end.
    if (inRange(b0, 0xC2, 0xDF)) {
        return left >= 2 && inRange(at(1), 0x80, 0xBF) ? 2 : 0;
    }
    if (inRange(b0, 0xE0, 0xEF)) {
        unsigned char low = 0x80, high = 0xBF;
        // Two leads narrow the second byte: E0 needs at least A0, or the value would fit in two
        // bytes, and ED stops at 9F, or it would spell a surrogate (D800 to DFFF).
        if (b0 == 0xE0) {
            low = 0xA0;
        } else if (b0 == 0xED) {
            high = 0x9F;
        }
        return left >= 3 && inRange(at(1), low, high) && inRange(at(2), 0x80, 0xBF) ? 3 : 0;
    }
    if (inRange(b0, 0xF0, 0xF4)) {
        unsigned char low = 0x80, high = 0xBF;
        // F0 followed by less than 90 would be overlong; F4 followed by more than 8F would lie
        // above U+10FFFF.
        if (b0 == 0xF0) {
            low = 0x90;
        } else if (b0 == 0xF4) {
            high = 0x8F;
        }
        return left >= 4 && inRange(at(1), low, high) && inRange(at(2), 0x80, 0xBF) && inRange(at(3), 0x80, 0xBF) ? 4
                                                                                                                  : 0;
    }
    return 0;
}

bool hasUnpairedSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size();) {
        const Scalar s = scalarAt(text, i);
        // A proper pair comes back with length 2, so a surrogate of length 1 has no partner.
        if (s.length == 1 && QChar::isSurrogate(s.value)) {
            return true;
        }
        i += s.length;
    }
    return false;
}

} // namespace

bool isNotBlank(QStringView text)
{
    return firstNonWhitespaceIndex(text).has_value();
}

std::optional<qsizetype> firstNonWhitespaceIndex(QStringView text)
{
    for (qsizetype i = 0; i < text.size();) {
        const Scalar s = scalarAt(text, i);
        if (!isWhitespace(s.value)) {
            return i;
        }
        i += s.length;
    }
    return std::nullopt;
}

std::optional<qsizetype> lastNonWhitespaceIndex(QStringView text)
{
    // White space is all in the BMP, so a surrogate unit is never white space.
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar c = text[i];
        if (!isWhitespace(c.unicode())) {
            if (c.isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()) {
                return i - 1;
            }
            return i;
        }
    }
    return std::nullopt;
}

QString trimmed(QStringView text)
{
    const std::optional<qsizetype> first = firstNonWhitespaceIndex(text);
    if (!first) {
        return QString();
    }
    // The forward search found something, so the backward one does too and the optional can be
    // read unchecked.
    const qsizetype last = *lastNonWhitespaceIndex(text);
    // The index names the first unit of the last scalar, so its length is added to keep a closing
    // pair whole: a pair at offsets 2 and 3 gives end 4.
    const qsizetype end = last + scalarAt(text, last).length;
    return text.mid(*first, end - *first).toString();
}

QStringList splitWords(QStringView text)
{
    QStringList words;
    // -1 means that no word is open; otherwise this is the offset where the current word began.
    qsizetype start = -1;
    for (qsizetype i = 0; i < text.size();) {
        const Scalar s = scalarAt(text, i);
        if (isWhitespace(s.value)) {
            if (start >= 0) {
                words.append(text.mid(start, i - start).toString());
                start = -1;
            }
        } else if (start < 0) {
            start = i;
        }
        i += s.length;
    }
    // A word that runs to the end of the text meets no white space to close it, so it is added
    // here.
    if (start >= 0) {
        words.append(text.mid(start).toString());
    }
    return words;
}

QString cutUTF16(QStringView text, qsizetype maxUnits)
{
    if (maxUnits < 0) {
        maxUnits = 0;
    }
    // Text that already fits is returned untouched, even if it ends in a lone high surrogate.
    if (text.size() <= maxUnits) {
        return text.toString();
    }
    qsizetype count = maxUnits;
    // With "a" followed by a surrogate pair and maxUnits 2, the second unit is a high surrogate,
    // so only "a" is kept.
    if (count > 0 && text[count - 1].isHighSurrogate()) {
        --count;
    }
    return text.first(count).toString();
}

QString stringFromUTF16Slice(QStringView units)
{
    // Only one unit is dropped: of two high surrogates at the end, the first stays and becomes
    // U+FFFD below.
    if (!units.isEmpty() && units.back().isHighSurrogate()) {
        units.chop(1);
    }
    QString result;
    result.reserve(units.size());
    for (qsizetype i = 0; i < units.size();) {
        const Scalar s = scalarAt(units, i);
        if (s.length == 1 && QChar::isSurrogate(s.value)) {
            result.append(QChar(QChar::ReplacementCharacter));
        } else {
            result.append(units.mid(i, s.length));
        }
        i += s.length;
    }
    return result;
}

QString percentDecode(QStringView text)
{
    if (!text.contains(u'%')) {
        return text.toString();
    }
    QString result;
    result.reserve(text.size());
    // Bytes of consecutive escapes wait here because one character may span several: "%C3%A9" is a
    // single two-byte sequence.
    std::vector<unsigned char> pending;
    std::vector<QStringView> escapes; // the three characters each pending byte came from

    auto flush = [&] {
        for (std::size_t k = 0; k < pending.size();) {
            const std::size_t length = wellFormedLength(pending, k);
            // A byte that starts no valid sequence is written back as its original escape, and the
            // search resumes at the next byte, so one bad escape does not spoil those after it.
            if (length == 0) {
                result.append(escapes[k]);
                ++k;
                continue;
            }
            result.append(QString::fromUtf8(reinterpret_cast<const char*>(pending.data() + k), qsizetype(length)));
            k += length;
        }
        pending.clear();
        escapes.clear();
    };

    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == u'%' && i + 2 < text.size() && isHexDigit(text[i + 1].unicode()) &&
            isHexDigit(text[i + 2].unicode())) {
            pending.push_back(
                static_cast<unsigned char>(hexValue(text[i + 1].unicode()) * 16 + hexValue(text[i + 2].unicode())));
            escapes.push_back(text.mid(i, 3));
            i += 3;
            continue;
        }
        // Waiting bytes must be written before the literal character to keep the order. In "%C3x"
        // the lone C3 comes out as "%C3", then "x". Output is not scanned again, so "%2541" gives
        // "%41".
        flush();
        const Scalar s = scalarAt(text, i);
        result.append(text.mid(i, s.length));
        i += s.length;
    }
    flush();
    return result;
}

QString percentEncodeQuery(QStringView text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    // A lone surrogate has no UTF-8 form: it is sent as U+FFFD, so no character ever reaches the query unencoded.
    QString sound;
    if (hasUnpairedSurrogate(text)) {
        sound.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar unit = text[i];
            if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                sound.append(unit);
                sound.append(text[++i]);
            } else {
                sound.append(unit.isSurrogate() ? QChar(QChar::ReplacementCharacter) : unit);
            }
        }
        // The view now points into the repaired copy, which is declared outside this block so that
        // it lives until the conversion to UTF-8.
        text = sound;
    }
    const QByteArray bytes = text.toUtf8();
    QString result;
    result.reserve(bytes.size());
    for (const char ch : bytes) {
        // Plain char may be signed; without the cast, bytes from 80 up could be negative and index
        // outside the hex table.
        const auto byte = static_cast<unsigned char>(ch);
        const bool allowed = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                             (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (allowed) {
            result.append(QLatin1Char(ch));
        } else {
            result.append(u'%');
            result.append(QLatin1Char(hex[byte >> 4]));
            result.append(QLatin1Char(hex[byte & 0x0F]));
        }
    }
    return result;
}

QString escapeHTML(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        // Each input scalar is handled once, so the "&" of an inserted entity is not escaped
        // again.
        const Scalar s = scalarAt(text, i);
        switch (s.value) {
        case '"':
            result.append(u"&quot;");
            break;
        case '&':
            result.append(u"&amp;");
            break;
        case '\'':
            result.append(u"&#39;");
            break;
        case '<':
            result.append(u"&lt;");
            break;
        case '>':
            result.append(u"&gt;");
            break;
        default:
            // Uses the decimal value of the whole scalar, so U+00A0 becomes "&#160;" and a
            // surrogate pair gives one reference, not two.
            if ((s.value >= 0xA0 && s.value <= 0xFF) || s.value >= 0x10000) {
                result.append(u"&#");
                result.append(QString::number(quint32(s.value)));
                result.append(u';');
            } else {
                result.append(text.mid(i, s.length));
            }
        }
        i += s.length;
    }
    return result;
}

qsizetype graphemeCount(QStringView text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), int(text.size()));
    qsizetype count = 0;
    // The finder starts at offset 0, so each boundary reached closes one cluster; empty text gives
    // 0.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace vantrop
