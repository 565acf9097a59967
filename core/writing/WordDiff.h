// The word-level difference between a text and its corrected form, computed on the device.
#pragma once

#include "core/writing/WriteResult.h"

#include <QList>
#include <QSet>
#include <QString>

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrop {

// One change of a diff: the range of its replacement in the corrected text and the two wordings.
struct DiffHunk {
    int index = 0;          // position in WordDiff::hunks()
    qsizetype newStart = 0; // range in the corrected units, end excluded; equal for a removal
    qsizetype newEnd = 0;
    QString oldText; // the original's wording, first to last token with the white space between
    QString newText; // the corrected wording; empty for a removal

    bool isInsertion() const { return oldText.isEmpty(); }
    bool isDeletion() const { return newText.isEmpty(); }

    bool operator==(const DiffHunk&) const = default;
};

// A piece of the corrected text for display: unchanged text (hunk -1) or the marker of a hunk (empty text).
struct DiffSegment {
    QString text;
    int hunk = -1;

    bool operator==(const DiffSegment&) const = default;
};

// Built once from two texts; read-only afterwards. Offsets are UTF-16 units of the corrected text.
class WordDiff {
public:
    using Units = std::u16string;

    // The exact units behind a hunk's strings (which have unpaired surrogates replaced by U+FFFD).
    struct RawHunk {
        Units oldUnits;
        Units newUnits;

        bool operator==(const RawHunk&) const = default;
    };

    // A word (with inner apostrophes), or one character of anything else that is not white space: a unit, or both
    // units of a surrogate pair.
    struct Token {
        std::u16string_view text; // a view into the tokenized units
        qsizetype start = 0;
        qsizetype end = 0;
    };

    // Token runs of one gap paired for hunks; either side may be empty, never both.
    struct AlignedPair {
        std::span<const Token> oldTokens;
        std::span<const Token> newTokens;
    };

    // A gap token with what the alignment asks of it, computed once.
    struct GapToken {
        Units key; // foldKey of the token
        bool letterOrDigit = false;
    };

    WordDiff(const QString& original, const QString& corrected);

    const QString& original() const { return m_original; }
    const QString& corrected() const { return m_corrected; }
    const QList<DiffHunk>& hunks() const { return m_hunks; }
    const Units& correctedUnits() const { return m_correctedUnits; }
    const std::vector<RawHunk>& rawHunks() const { return m_rawHunks; }

    // The corrected text cut into unchanged pieces and one marker per hunk, in order.
    QList<DiffSegment> segments() const;
    // The corrected text with the given hunks (by index) put back to the original wording, restoring or removing
    // one space where a word is put back or taken out. Indexes that name no hunk are ignored.
    QString revert(const QSet<int>& hunks) const;
    // For each hunk, the position in `changes` of the change it shows, or -1.
    QList<int> changeIndexes(const QList<WriteChange>& changes) const;

    // ---- helpers ----

    static std::vector<Token> tokenize(std::u16string_view units);
    // The token without U+0027 and U+2019, lower-cased: tokens with equal keys are the same word.
    static Units foldKey(std::u16string_view token);
    // foldKey into an existing buffer.
    static void foldInto(std::u16string_view token, Units& key);
    // A-Z, and units from U+0080 whose lower-case mapping is one BMP scalar (not surrogates, not U+0130).
    static Units lowercased(std::u16string_view units);
    static bool isNearWord(std::u16string_view a, std::u16string_view b);
    // Levenshtein distance over code units.
    static int editDistance(std::u16string_view a, std::u16string_view b);
    static std::vector<AlignedPair> align(std::span<const Token> deleted, std::span<const Token> inserted);
    // Token texts joined by one space.
    static Units joinedTokens(std::u16string_view units);
    // True when the needle's tokens, lower-cased, occur as a consecutive run of the haystack's.
    static bool containsTokens(std::u16string_view haystack, std::u16string_view needle);

    // General categories Lu Ll Lt Lm Lo Nd Nl No; never a surrogate.
    static bool isWordUnit(char16_t unit);
    // General categories Lu Ll Lt Lm Lo Nd; never a surrogate.
    static bool isLetterOrDigit(char16_t unit);
    // Units as a string, an unpaired surrogate becoming U+FFFD.
    static QString decode(std::u16string_view units);

    // The edit walk over token ids: '=' keeps a token, '-' removes one of `a`, '+' adds one of `b`. Matches are
    // taken whenever the tokens are equal, otherwise a removal whenever it keeps the script shortest. The result
    // is that of a full longest-common-subsequence table; `storedDistanceLimit` bounds the points stored by the
    // fast path (beyond it the table of decisions is walked in blocks of at most `tableBlockBits` bits, rebuilt
    // from rows kept per halving). Memory stays within about 4 * maxStoredPoints + maxTableBlockBits / 8 bytes
    // plus O(|b| log |a|) for any input.
    static std::string editScript(const std::vector<int>& a, const std::vector<int>& b,
                                  qsizetype storedDistanceLimit = -1, qsizetype tableBlockBits = -1);
    static constexpr qsizetype maxStoredPoints = qsizetype(1) << 24;
    static constexpr qsizetype maxTableBlockBits = qsizetype(1) << 28;

private:
    // Buffers of one alignment, reused from gap to gap.
    struct AlignScratch {
        std::vector<GapToken> deleted;
        std::vector<GapToken> inserted;
    };
    static void alignInto(std::span<const Token> deleted, std::span<const Token> inserted, AlignScratch& scratch,
                          std::vector<AlignedPair>& pairs);

    QString m_original;
    QString m_corrected;
    Units m_correctedUnits;
    QList<DiffHunk> m_hunks;
    std::vector<RawHunk> m_rawHunks;
};

} // namespace vantrop
