#include "core/writing/WordDiff.h"

#include "core/foundation/TextHelpers.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>

namespace vantrop {

namespace {

std::u16string_view unitsOf(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())};
}

bool isSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDFFF;
}

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

constexpr bool isAsciiAlnum(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9');
}

// isWordUnit with the ASCII answer inline.
inline bool wordUnit(char16_t unit)
{
    return unit < 0x80 ? isAsciiAlnum(unit) : WordDiff::isWordUnit(unit);
}

bool isApostrophe(char16_t unit)
{
    return unit == 0x0027 || unit == 0x2019;
}

bool beginsWithLetterOrDigit(std::u16string_view token)
{
    return !token.empty() && WordDiff::isLetterOrDigit(token.front());
}

using GapToken = WordDiff::GapToken;

// Fills `into` (kept between gaps so that its keys' storage is reused).
void gapTokens(std::span<const WordDiff::Token> tokens, std::vector<GapToken>& into)
{
    if (into.size() < tokens.size())
        into.resize(tokens.size());
    for (size_t k = 0; k < tokens.size(); ++k) {
        WordDiff::foldInto(tokens[k].text, into[k].key);
        into[k].letterOrDigit = beginsWithLetterOrDigit(tokens[k].text);
    }
}

// isNearWord over prepared keys.
bool nearKeys(const GapToken& a, const GapToken& b)
{
    if (!a.letterOrDigit && !b.letterOrDigit)
        return true;
    if (a.letterOrDigit != b.letterOrDigit)
        return false;
    const qsizetype s = qsizetype(std::min(a.key.size(), b.key.size()));
    if (s < 2)
        return false;
    const std::u16string_view ka(a.key), kb(b.key);
    if (ka.substr(0, kb.size()) == kb || kb.substr(0, ka.size()) == ka)
        return true;
    if (s == 2)
        return false;
    const qsizetype limit = s / 3;
    const qsizetype lengthGap = qsizetype(std::max(ka.size(), kb.size())) - s;
    if (lengthGap > limit) // the distance is at least the difference in length
        return false;
    return WordDiff::editDistance(ka, kb) <= limit;
}

bool sameOrNear(const GapToken& a, const GapToken& b)
{
    return a.key == b.key || nearKeys(a, b);
}

// Numbers the distinct token texts: an open-addressing table of ids over views of the texts.
class TokenIds {
public:
    explicit TokenIds(size_t tokens)
    {
        size_t capacity = 16;
        while (capacity < 2 * tokens)
            capacity *= 2;
        m_slots.assign(capacity, -1);
        m_texts.reserve(tokens);
    }

    int idOf(std::u16string_view text)
    {
        const std::uint32_t hash = hashOf(text);
        const size_t mask = m_slots.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const int id = m_slots[at];
            if (id < 0) {
                m_slots[at] = int(m_texts.size());
                m_texts.push_back({text, hash});
                return m_slots[at];
            }
            if (m_texts[size_t(id)].hash == hash && m_texts[size_t(id)].text == text)
                return id;
        }
    }

private:
    // The length and up to four units from each end, mixed: constant time per token, collisions compared away.
    static std::uint32_t hashOf(std::u16string_view text)
    {
        const size_t size = text.size();
        std::uint64_t head = 0, tail = 0;
        const size_t take = std::min<size_t>(size, 4);
        for (size_t k = 0; k < take; ++k) {
            head |= std::uint64_t(text[k]) << (16 * k);
            tail |= std::uint64_t(text[size - 1 - k]) << (16 * k);
        }
        std::uint64_t h = head * 0x9E3779B97F4A7C15ULL ^ (tail + size) * 0xC2B2AE3D27D4EB4FULL;
        h ^= h >> 29;
        return std::uint32_t(h ^ (h >> 32));
    }

    struct Entry {
        std::u16string_view text;
        std::uint32_t hash = 0;
    };
    std::vector<int> m_slots;
    std::vector<Entry> m_texts;
};

// The walk through the table of decisions, one bit per cell. Rows are worked out from the end, so the table is cut
// into blocks of rows of at most `blockBits` bits: the row below each half is recomputed from the one below the
// whole, and only the block the walk is in holds its bits. O(n m log(n m / blockBits)) time, O(m log n + blockBits)
// memory.
class TableWalk {
public:
    TableWalk(const std::vector<int>& a, const std::vector<int>& b, qsizetype blockBits)
        : m_a(a), m_b(b), m_blockBits(size_t(std::max<qsizetype>(blockBits, 64)))
    {}

    std::string script()
    {
        const size_t n = m_a.size(), m = m_b.size();
        m_script.reserve(n + m);
        walkRows(0, n, std::vector<int>(m + 1, 0));
        m_script.append(m - m_j, '+');
        return std::move(m_script);
    }

private:
    // The row of a[i] (L[i][j] over j) from the row below it.
    void rowAbove(size_t i, const std::vector<int>& below, std::vector<int>& row) const
    {
        const size_t m = m_b.size();
        row[m] = 0;
        for (size_t j = m; j-- > 0;)
            row[j] = m_a[i] == m_b[j] ? below[j + 1] + 1 : std::max(below[j], row[j + 1]);
    }

    // Walks from row i0, where the walk is, to row i1; `below` is the row of i1.
    void walkRows(size_t i0, size_t i1, const std::vector<int>& below)
    {
        const size_t m = m_b.size(), stride = (m + 63) / 64;
        if (i1 - i0 <= 1 || (i1 - i0) * stride * 64 <= m_blockBits) {
            walkBlock(i0, i1, below, stride);
            return;
        }
        const size_t middle = i0 + (i1 - i0) / 2;
        std::vector<int> middleRow = below;
        {
            std::vector<int> row(m + 1, 0);
            for (size_t i = i1; i-- > middle;) {
                rowAbove(i, middleRow, row);
                std::swap(row, middleRow);
            }
        }
        walkRows(i0, middle, middleRow);
        walkRows(middle, i1, below);
    }

    void walkBlock(size_t i0, size_t i1, const std::vector<int>& belowBlock, size_t stride)
    {
        const size_t m = m_b.size();
        std::vector<std::uint64_t> removeFirst((i1 - i0) * stride, 0); // L[i+1][j] >= L[i][j+1]
        std::vector<int> below = belowBlock, row(m + 1, 0);
        for (size_t i = i1; i-- > i0;) {
            row[m] = 0;
            std::uint64_t* bits = removeFirst.data() + (i - i0) * stride;
            for (size_t j = m; j-- > 0;) {
                if (m_a[i] == m_b[j]) {
                    row[j] = below[j + 1] + 1;
                } else if (below[j] >= row[j + 1]) {
                    row[j] = below[j];
                    bits[j / 64] |= std::uint64_t(1) << (j % 64);
                } else {
                    row[j] = row[j + 1];
                }
            }
            std::swap(row, below);
        }
        size_t& i = m_i;
        size_t& j = m_j;
        while (i < i1) {
            if (j < m && m_a[i] == m_b[j]) {
                m_script += '=';
                ++i, ++j;
            } else if (j == m || (removeFirst[(i - i0) * stride + j / 64] >> (j % 64)) & 1) {
                m_script += '-';
                ++i;
            } else {
                m_script += '+';
                ++j;
            }
        }
    }

    const std::vector<int>& m_a;
    const std::vector<int>& m_b;
    const size_t m_blockBits;
    std::string m_script;
    size_t m_i = 0, m_j = 0;
};

} // namespace

// ---- character classes ----

bool WordDiff::isWordUnit(char16_t unit)
{
    if (unit < 0x80)
        return isAsciiAlnum(unit);
    if (isSurrogate(unit))
        return false;
    switch (QChar::category(char32_t(unit))) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

bool WordDiff::isLetterOrDigit(char16_t unit)
{
    if (unit < 0x80)
        return isAsciiAlnum(unit);
    if (isSurrogate(unit))
        return false;
    switch (QChar::category(char32_t(unit))) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
        return true;
    default:
        return false;
    }
}

QString WordDiff::decode(std::u16string_view units)
{
    QString text(qsizetype(units.size()), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (size_t k = 0; k < units.size(); ++k) {
        const char16_t u = units[k];
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units.size() && units[k + 1] >= 0xDC00 && units[k + 1] <= 0xDFFF) {
            out[k] = u;
            out[k + 1] = units[k + 1];
            ++k;
        } else {
            out[k] = isSurrogate(u) ? char16_t(0xFFFD) : u;
        }
    }
    return text;
}

// ---- tokens and keys ----

std::vector<WordDiff::Token> WordDiff::tokenize(std::u16string_view u)
{
    std::vector<Token> tokens;
    tokens.reserve(u.size() / 4 + 1);
    const size_t size = u.size();
    size_t p = 0;
    while (p < size) {
        if (wordUnit(u[p])) {
            size_t end = p + 1;
            while (end < size && wordUnit(u[end]))
                ++end;
            while (end + 1 < size && isApostrophe(u[end]) && wordUnit(u[end + 1])) {
                end += 2;
                while (end < size && wordUnit(u[end]))
                    ++end;
            }
            tokens.push_back({u.substr(p, end - p), qsizetype(p), qsizetype(end)});
            p = end;
        } else if (isWhitespace(u[p])) {
            ++p;
        } else {
            // A surrogate pair is one character and stays one token.
            const size_t length = isHighSurrogate(u[p]) && p + 1 < size && isLowSurrogate(u[p + 1]) ? 2 : 1;
            tokens.push_back({u.substr(p, length), qsizetype(p), qsizetype(p + length)});
            p += length;
        }
    }
    return tokens;
}

namespace {

char16_t lowerUnit(char16_t u)
{
    if (u < 0x80)
        return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
    if (isSurrogate(u) || u == 0x0130)
        return u;
    const char32_t lower = QChar::toLower(char32_t(u));
    return lower < 0x10000 && !isSurrogate(char16_t(lower)) ? char16_t(lower) : u;
}

} // namespace

void WordDiff::foldInto(std::u16string_view token, Units& key)
{
    key.clear();
    for (const char16_t u : token) {
        if (!isApostrophe(u))
            key += lowerUnit(u);
    }
}

WordDiff::Units WordDiff::lowercased(std::u16string_view units)
{
    Units result(units);
    for (char16_t& u : result)
        u = lowerUnit(u);
    return result;
}

WordDiff::Units WordDiff::foldKey(std::u16string_view token)
{
    Units key;
    foldInto(token, key);
    return key;
}

int WordDiff::editDistance(std::u16string_view a, std::u16string_view b)
{
    std::array<int, 64> small;
    std::vector<int> large;
    int* row = small.data();
    if (b.size() + 1 > small.size()) {
        large.resize(b.size() + 1);
        row = large.data();
    }
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = int(j);
    for (size_t i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (size_t j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

bool WordDiff::isNearWord(std::u16string_view a, std::u16string_view b)
{
    return nearKeys({foldKey(a), beginsWithLetterOrDigit(a)}, {foldKey(b), beginsWithLetterOrDigit(b)});
}

// ---- alignment of one gap ----

std::vector<WordDiff::AlignedPair> WordDiff::align(std::span<const Token> deleted, std::span<const Token> inserted)
{
    std::vector<AlignedPair> pairs;
    AlignScratch scratch;
    alignInto(deleted, inserted, scratch, pairs);
    return pairs;
}

void WordDiff::alignInto(std::span<const Token> deleted, std::span<const Token> inserted, AlignScratch& scratch,
                         std::vector<AlignedPair>& pairs)
{
    pairs.clear();
    if (deleted.empty()) {
        if (!inserted.empty())
            pairs.push_back({{}, inserted});
        return;
    }
    // What the rules below give without comparing anything: all removed, or one token for one.
    if (inserted.empty() || (deleted.size() == 1 && inserted.size() == 1)) {
        pairs.push_back({deleted, inserted});
        return;
    }
    gapTokens(deleted, scratch.deleted);
    gapTokens(inserted, scratch.inserted);
    const std::vector<GapToken>& d = scratch.deleted;
    const std::vector<GapToken>& in = scratch.inserted;
    const size_t dn = deleted.size(), inN = inserted.size();
    size_t i = 0, w = 0;
    while (i < dn) {
        if (w == inN) {
            pairs.push_back({deleted.subspan(i), {}});
            break;
        }
        if (i + 1 < dn && d[i].letterOrDigit && d[i + 1].letterOrDigit && d[i].key + d[i + 1].key == in[w].key) {
            pairs.push_back({deleted.subspan(i, 2), inserted.subspan(w, 1)});
            i += 2, w += 1;
            continue;
        }
        if (w + 1 < inN && in[w].letterOrDigit && in[w + 1].letterOrDigit && d[i].key == in[w].key + in[w + 1].key) {
            pairs.push_back({deleted.subspan(i, 1), inserted.subspan(w, 2)});
            i += 1, w += 2;
            continue;
        }
        if (sameOrNear(d[i], in[w])) {
            pairs.push_back({deleted.subspan(i, 1), inserted.subspan(w, 1)});
            ++i, ++w;
            continue;
        }
        size_t h = w + 1;
        while (h < inN && !sameOrNear(in[h], d[i]))
            ++h;
        size_t k = i + 1;
        while (k < dn && !sameOrNear(d[k], in[w]))
            ++k;
        const bool hasH = h < inN, hasK = k < dn;
        if (hasH && (!hasK || k - i >= h - w)) {
            pairs.push_back({{}, inserted.subspan(w, h - w)});
            w = h;
        } else if (hasK) {
            pairs.push_back({deleted.subspan(i, k - i), {}});
            i = k;
        } else {
            pairs.push_back({deleted.subspan(i, 1), inserted.subspan(w, 1)});
            ++i, ++w;
        }
    }
    if (w < inN)
        pairs.push_back({{}, inserted.subspan(w)});
}

// ---- the edit walk ----

// The walk follows the rule of a full LCS table L over suffixes: take a match when the tokens are equal, else remove
// a[i] when L[i+1][j] >= L[i][j+1], else add b[j]. Removing is chosen exactly when it keeps the remaining script
// shortest, that is when the suffix distance from (i+1, j) is one less than from (i, j).
//
// The fast path answers that from the furthest-reaching points of the O(NP) difference algorithm run over both
// sequences reversed (so that its distances are the suffix distances of the walk). Along one diagonal the distance
// only grows away from the start of the reversed sequences, so a point is within distance d exactly when it lies
// at or before the furthest point that paths within d reach on its diagonal. Row p of the stored points holds, for
// each diagonal k = y - x in [-p, delta + p], the furthest y of the paths with at most p removals from the longer
// side's point of view, whose distance is 2p + delta - |k - delta|.
std::string WordDiff::editScript(const std::vector<int>& a, const std::vector<int>& b, qsizetype storedDistanceLimit,
                                 qsizetype tableBlockBits)
{
    const qsizetype n = qsizetype(a.size()), m = qsizetype(b.size());
    // Stored rows may take up to four times the memory of the bit table (n m / 8 bytes), which is slower by far, and
    // never more than maxStoredPoints.
    const qsizetype budget = storedDistanceLimit >= 0
                                 ? storedDistanceLimit
                                 : std::max<qsizetype>(4096, std::min<qsizetype>(n * m / 8, maxStoredPoints));
    const auto tableScript = [&] {
        return TableWalk(a, b, tableBlockBits >= 0 ? tableBlockBits : maxTableBlockBits).script();
    };

    // A is the shorter reversed sequence, B the longer; x indexes A and y indexes B.
    const bool swapped = n > m;
    const std::vector<int> ra(a.rbegin(), a.rend()), rb(b.rbegin(), b.rend());
    const std::vector<int>& A = swapped ? rb : ra;
    const std::vector<int>& B = swapped ? ra : rb;
    const qsizetype M = qsizetype(A.size()), N = qsizetype(B.size()), delta = N - M;

    const qsizetype offset = M + 2;
    std::vector<qsizetype> fp(size_t(M + N + 5), -1);
    const auto at = [&](qsizetype k) -> qsizetype& { return fp[size_t(offset + k)]; };
    const auto snake = [&](qsizetype k) {
        qsizetype y = std::max(at(k - 1) + 1, at(k + 1));
        qsizetype x = y - k;
        while (x < M && y < N && A[size_t(x)] == B[size_t(y)])
            ++x, ++y;
        at(k) = y;
    };

    std::vector<std::int32_t> stored;
    stored.reserve(size_t(std::min<qsizetype>(budget, 1 << 14)));
    qsizetype last = -1; // the number of the last row, P
    for (qsizetype p = 0; p <= M; ++p) {
        if (qsizetype(stored.size()) + delta + 2 * p + 1 > budget)
            return tableScript();
        for (qsizetype k = -p; k < delta; ++k)
            snake(k);
        for (qsizetype k = delta + p; k > delta; --k)
            snake(k);
        snake(delta);
        for (qsizetype k = -p; k <= delta + p; ++k)
            stored.push_back(std::int32_t(at(k)));
        if (at(delta) >= N) {
            last = p;
            break;
        }
    }

    // Whether the walk's point (i, j) is within suffix distance d of the end.
    const auto within = [&](qsizetype i, qsizetype j, qsizetype d) {
        const qsizetype xr = n - i, yr = m - j;
        const qsizetype x = swapped ? yr : xr, y = swapped ? xr : yr, k = y - x;
        const qsizetype least = delta - std::abs(k - delta);
        if (d < least || ((d - least) & 1))
            return false;
        const qsizetype p = (d - least) / 2;
        if (p > last || k < -p || k > delta + p)
            return false;
        return stored[size_t(p * (delta + 1) + p * (p - 1) + (k + p))] >= y;
    };

    std::string script;
    script.reserve(size_t(n + m));
    qsizetype i = 0, j = 0, left = delta + 2 * last;
    while (i < n || j < m) {
        if (i < n && j < m && a[size_t(i)] == b[size_t(j)]) {
            script += '=';
            ++i, ++j;
        } else if (i < n && (j == m || within(i + 1, j, left - 1))) {
            script += '-';
            ++i, --left;
        } else {
            script += '+';
            ++j, --left;
        }
    }
    return script;
}

// ---- building ----

WordDiff::WordDiff(const QString& original, const QString& corrected)
    : m_original(original), m_corrected(corrected), m_correctedUnits(unitsOf(corrected))
{
    const std::vector<Token> a = tokenize(unitsOf(m_original));
    const std::vector<Token> b = tokenize(m_correctedUnits);

    TokenIds ids(a.size() + b.size());
    const auto idsOf = [&ids](const std::vector<Token>& tokens) {
        std::vector<int> result;
        result.reserve(tokens.size());
        for (const Token& token : tokens)
            result.push_back(ids.idOf(token.text));
        return result;
    };
    const std::vector<int> aIds = idsOf(a);
    const std::vector<int> bIds = idsOf(b);
    const std::string script = editScript(aIds, bIds);

    const std::u16string_view originalUnits = unitsOf(m_original), correctedUnits(m_correctedUnits);
    AlignScratch scratch;
    std::vector<AlignedPair> pairs;
    const auto closeGap = [&](size_t d0, size_t d1, size_t i0, size_t i1, qsizetype anchor) {
        if (d0 == d1 && i0 == i1)
            return;
        const std::span<const Token> deleted(a.data() + d0, d1 - d0);
        const std::span<const Token> inserted(b.data() + i0, i1 - i0);
        alignInto(deleted, inserted, scratch, pairs);
        for (const AlignedPair& pair : pairs) {
            RawHunk raw;
            if (!pair.oldTokens.empty()) {
                const qsizetype from = pair.oldTokens.front().start, to = pair.oldTokens.back().end;
                raw.oldUnits = Units(originalUnits.substr(size_t(from), size_t(to - from)));
            }
            qsizetype newStart = anchor, newEnd = anchor;
            if (!pair.newTokens.empty()) {
                newStart = pair.newTokens.front().start;
                newEnd = pair.newTokens.back().end;
                raw.newUnits = Units(correctedUnits.substr(size_t(newStart), size_t(newEnd - newStart)));
                anchor = newEnd;
            }
            m_hunks.append(DiffHunk{int(m_hunks.size()), newStart, newEnd, decode(raw.oldUnits), decode(raw.newUnits)});
            m_rawHunks.push_back(std::move(raw));
        }
    };

    const size_t edits = size_t(std::count_if(script.begin(), script.end(), [](char op) { return op != '='; }));
    m_hunks.reserve(qsizetype(edits));
    m_rawHunks.reserve(edits);
    size_t i = 0, j = 0, gapI = 0, gapJ = 0;
    for (const char op : script) {
        if (op == '=') {
            closeGap(gapI, i, gapJ, j, gapJ < j ? b[gapJ].start : b[j].start);
            ++i, ++j;
            gapI = i, gapJ = j;
        } else if (op == '-') {
            ++i;
        } else {
            ++j;
        }
    }
    closeGap(gapI, i, gapJ, j, gapJ < j ? b[gapJ].start : qsizetype(correctedUnits.size()));
}

// ---- reading a diff ----

QList<DiffSegment> WordDiff::segments() const
{
    QList<DiffSegment> result;
    const std::u16string_view units(m_correctedUnits);
    const qsizetype size = qsizetype(units.size());
    qsizetype p = 0;
    for (const DiffHunk& hunk : m_hunks) {
        if (p < hunk.newStart)
            result.append({decode(units.substr(size_t(p), size_t(std::min(hunk.newStart, size) - p))), -1});
        result.append({QString(), hunk.index});
        p = std::max(p, hunk.newEnd);
    }
    if (p < size)
        result.append({decode(units.substr(size_t(p))), -1});
    return result;
}

QString WordDiff::revert(const QSet<int>& hunks) const
{
    std::vector<size_t> selected;
    const size_t count = std::min(size_t(m_hunks.size()), m_rawHunks.size());
    for (size_t k = 0; k < count; ++k) {
        if (hunks.contains(m_hunks[qsizetype(k)].index))
            selected.push_back(k);
    }
    std::stable_sort(selected.begin(), selected.end(), [this](size_t x, size_t y) {
        const DiffHunk& a = m_hunks[qsizetype(x)];
        const DiffHunk& b = m_hunks[qsizetype(y)];
        return a.newStart != b.newStart ? a.newStart > b.newStart : a.index > b.index;
    });

    Units units = m_correctedUnits;
    for (const size_t k : selected) {
        const DiffHunk& hunk = m_hunks[qsizetype(k)];
        const RawHunk& raw = m_rawHunks[k];
        const size_t size = units.size();
        if (raw.oldUnits.empty()) {
            size_t from = size_t(hunk.newStart), to = size_t(hunk.newEnd);
            if (from > to || to > size)
                continue;
            if (!raw.newUnits.empty() && isLetterOrDigit(raw.newUnits.front())) {
                if (to < size && units[to] == u' ')
                    ++to;
                else if (from > 0 && units[from - 1] == u' ')
                    --from;
            }
            units.erase(from, to - from);
        } else if (raw.newUnits.empty()) {
            const size_t at = std::min(size_t(hunk.newStart), size);
            Units inserted = raw.oldUnits;
            if (isLetterOrDigit(raw.oldUnits.front())) {
                if (at < size && isLetterOrDigit(units[at]))
                    inserted += u' ';
                else if (at > 0 && isLetterOrDigit(units[at - 1]))
                    inserted.insert(inserted.begin(), u' ');
            }
            units.insert(at, inserted);
        } else {
            const size_t from = size_t(hunk.newStart), to = size_t(hunk.newEnd);
            if (from > to || to > size)
                continue;
            units.replace(from, to - from, raw.oldUnits);
        }
    }
    return decode(units);
}

WordDiff::Units WordDiff::joinedTokens(std::u16string_view units)
{
    Units joined;
    for (const Token& token : tokenize(units)) {
        if (!joined.empty())
            joined += u' ';
        joined += token.text;
    }
    return joined;
}

bool WordDiff::containsTokens(std::u16string_view haystack, std::u16string_view needle)
{
    const auto lowered = [](std::u16string_view units) {
        std::vector<Units> result;
        for (const Token& token : tokenize(units))
            result.push_back(lowercased(token.text));
        return result;
    };
    const std::vector<Units> hay = lowered(haystack);
    const std::vector<Units> pin = lowered(needle);
    if (pin.empty() || pin.size() > hay.size())
        return false;
    return std::search(hay.begin(), hay.end(), pin.begin(), pin.end()) != hay.end();
}

namespace {

// Lower-cased token texts numbered, so that runs of tokens compare as runs of numbers.
class TokenNumbers {
public:
    // The numbers of the text's tokens; with `known`, a token never numbered before gives no sequence.
    std::optional<std::vector<int>> of(std::u16string_view units, bool known)
    {
        std::vector<int> numbers;
        for (const WordDiff::Token& token : WordDiff::tokenize(units)) {
            WordDiff::Units key = WordDiff::lowercased(token.text);
            if (known) {
                const auto found = m_numbers.find(key);
                if (found == m_numbers.end())
                    return std::nullopt;
                numbers.push_back(found->second);
            } else {
                numbers.push_back(m_numbers.try_emplace(std::move(key), int(m_numbers.size())).first->second);
            }
        }
        return numbers;
    }

private:
    std::unordered_map<WordDiff::Units, int> m_numbers;
};

// A polynomial hash of number runs that a window slides along in constant time.
constexpr std::uint64_t hashBase = 0x100000001B3ULL;

std::uint64_t runHash(std::span<const int> run)
{
    std::uint64_t hash = 0;
    for (const int number : run)
        hash = hash * hashBase + std::uint64_t(number) + 1;
    return hash;
}

std::uint64_t lengthMix(size_t length)
{
    return std::uint64_t(length) * 0x9E3779B97F4A7C15ULL;
}

// The runs of one side of the hunks (their old or their new tokens), found in the windows of a change's tokens.
class RunIndex {
public:
    // The number of the run, added when new.
    int add(std::vector<int> run)
    {
        const std::uint64_t key = runHash(run) ^ lengthMix(run.size());
        for (auto [it, last] = m_byHash.equal_range(key); it != last; ++it) {
            if (m_runs[size_t(it->second)] == run)
                return it->second;
        }
        const int number = int(m_runs.size());
        m_byHash.emplace(key, number);
        m_runs.push_back(std::move(run));
        m_users.push_back(0);
        m_seenIn.push_back(-1);
        return number;
    }
    void use(int run)
    {
        if (m_users[size_t(run)]++ == 0)
            ++m_liveLengths[m_runs[size_t(run)].size()];
    }
    void release(int run)
    {
        if (--m_users[size_t(run)] == 0) {
            const auto length = m_liveLengths.find(m_runs[size_t(run)].size());
            if (--length->second == 0)
                m_liveLengths.erase(length);
        }
    }

    // Notes, as seen in change `c`, every run still in use that occurs in `tokens`; returns those it noted.
    const std::vector<int>& scan(std::span<const int> tokens, int c)
    {
        m_found.clear();
        for (const auto& entry : m_liveLengths) {
            const size_t length = entry.first;
            if (length > tokens.size())
                break;
            std::uint64_t power = 1;
            for (size_t k = 1; k < length; ++k)
                power *= hashBase;
            std::uint64_t hash = runHash(tokens.first(length));
            for (size_t start = 0;; ++start) {
                const std::uint64_t key = hash ^ lengthMix(length);
                for (auto [it, last] = m_byHash.equal_range(key); it != last; ++it) {
                    const size_t run = size_t(it->second);
                    if (m_users[run] > 0 && m_seenIn[run] != c &&
                        std::equal(m_runs[run].begin(), m_runs[run].end(), tokens.begin() + long(start))) {
                        m_seenIn[run] = c;
                        m_found.push_back(int(run));
                    }
                }
                if (start + length == tokens.size())
                    break;
                hash = (hash - (std::uint64_t(tokens[start]) + 1) * power) * hashBase +
                       std::uint64_t(tokens[start + length]) + 1;
            }
        }
        return m_found;
    }
    bool seenIn(int run, int c) const { return m_seenIn[size_t(run)] == c; }

private:
    std::vector<std::vector<int>> m_runs;
    std::unordered_multimap<std::uint64_t, int> m_byHash;
    std::vector<int> m_users;  // hunks still waiting that ask for the run
    std::vector<int> m_seenIn; // the last change the run was found in
    std::map<size_t, int> m_liveLengths;
    std::vector<int> m_found;
};

} // namespace

// The first pass looks each hunk up by its joined wordings. The second runs over the changes once: for each change,
// the windows of its tokens of every length that waiting hunks ask for are looked up by a sliding hash, and each
// hunk is answered by the first change where both its runs were found. The cost is that of tokenizing everything
// plus one window per token and distinct run length.
QList<int> WordDiff::changeIndexes(const QList<WriteChange>& changes) const
{
    QList<int> answer(m_hunks.size(), -1);
    if (changes.isEmpty())
        return answer;
    const size_t count = size_t(std::min(m_hunks.size(), qsizetype(m_rawHunks.size())));

    const auto pairKey = [](const Units& from, const Units& to) {
        Units key;
        key.reserve(from.size() + to.size() + 2);
        key += char16_t(from.size() >> 16);
        key += char16_t(from.size() & 0xFFFF);
        key += from;
        key += to;
        return key;
    };
    std::unordered_map<Units, int> firstExact;
    for (qsizetype c = 0; c < changes.size(); ++c)
        firstExact.try_emplace(pairKey(joinedTokens(unitsOf(changes[c].from)), joinedTokens(unitsOf(changes[c].to))),
                               int(c));
    std::vector<size_t> waiting;
    for (size_t k = 0; k < count; ++k) {
        const RawHunk& raw = m_rawHunks[k];
        const auto found = firstExact.find(pairKey(joinedTokens(raw.oldUnits), joinedTokens(raw.newUnits)));
        if (found != firstExact.end())
            answer[qsizetype(k)] = found->second;
        else
            waiting.push_back(k);
    }
    if (waiting.empty())
        return answer;

    TokenNumbers numbers;
    std::vector<std::vector<int>> from, to;
    from.reserve(size_t(changes.size()));
    to.reserve(size_t(changes.size()));
    for (const WriteChange& change : changes) {
        from.push_back(*numbers.of(unitsOf(change.from), false));
        to.push_back(*numbers.of(unitsOf(change.to), false));
    }

    // Hunks that ask for the same two runs are one query; -1 stands for a side that asks nothing.
    struct Query {
        int oldRun = -1, newRun = -1;
        std::vector<size_t> hunks;
        bool open = true;
    };
    std::vector<Query> queries;
    std::map<std::pair<int, int>, size_t> queryOf;
    RunIndex oldRuns, newRuns;
    std::unordered_map<int, std::vector<size_t>> byOldRun, byNewRunAlone;
    for (const size_t k : waiting) {
        const RawHunk& raw = m_rawHunks[k];
        int runs[2] = {-1, -1};
        bool possible = true;
        for (int side = 0; side < 2; ++side) {
            const Units& units = side == 0 ? raw.oldUnits : raw.newUnits;
            if (units.empty())
                continue;
            std::optional<std::vector<int>> run = numbers.of(units, true);
            if (!run || run->empty()) {
                possible = false; // a token no change has, or no tokens: contained nowhere
                break;
            }
            runs[side] = (side == 0 ? oldRuns : newRuns).add(std::move(*run));
        }
        if (!possible || (runs[0] < 0 && runs[1] < 0))
            continue;
        const auto [at, added] = queryOf.try_emplace({runs[0], runs[1]}, queries.size());
        if (added) {
            queries.push_back(Query{runs[0], runs[1], {}, true});
            if (runs[0] >= 0) {
                oldRuns.use(runs[0]);
                byOldRun[runs[0]].push_back(at->second);
            } else {
                byNewRunAlone[runs[1]].push_back(at->second);
            }
            if (runs[1] >= 0)
                newRuns.use(runs[1]);
        }
        queries[at->second].hunks.push_back(k);
    }

    const auto settle = [&](std::vector<size_t>& list, int c, bool needsNew) {
        std::erase_if(list, [&](size_t q) {
            Query& query = queries[q];
            if (!query.open)
                return true;
            if (needsNew && query.newRun >= 0 && !newRuns.seenIn(query.newRun, c))
                return false;
            query.open = false;
            for (const size_t k : query.hunks)
                answer[qsizetype(k)] = c;
            if (query.oldRun >= 0)
                oldRuns.release(query.oldRun);
            if (query.newRun >= 0)
                newRuns.release(query.newRun);
            return true;
        });
    };
    for (int c = 0; c < int(changes.size()); ++c) {
        const std::vector<int> foundNew = newRuns.scan(to[size_t(c)], c);
        for (const int run : oldRuns.scan(from[size_t(c)], c))
            settle(byOldRun[run], c, true);
        for (const int run : foundNew) {
            const auto alone = byNewRunAlone.find(run);
            if (alone != byNewRunAlone.end())
                settle(alone->second, c, false);
        }
    }
    return answer;
}

} // namespace vantrop
