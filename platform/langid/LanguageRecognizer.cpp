#include "platform/langid/LanguageRecognizer.h"
#include "platform/langid/WordListData.h"

#include <QByteArray>
#include <QFile>
#include <QtDebug>

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrop::platform {
namespace {

// Model: a text is a run of segments of words, each in one language and at least kMinRun words long; a change of
// language costs kSwitchCost nats, less where a clause or a capitalised word begins (texts switch language between
// clauses; a loanword or name inside a clause is no switch), so a shorter run of another language inside a longer text
// counts as loanwords. A text of fewer than kMinRun words may switch at any word for kShortSwitchCost (less or more
// the clause bonus, where only clause marks count as boundaries): two words that plainly differ make a mixed phrase. A
// word's evidence is the naive-Bayes sum over its character 2- and 3-grams (padded with a blank at each end), softened
// and capped per gram, plus kWordMiss against each language whose word list lacks the word where another's has it, and
// kFunctionMiss against each language with a list of function words that lacks a function word of another (the
// frequent words of a language, which n-grams and word lists rate like any other word), capped per word; names and
// code (see scoreWords) count less. The probability of a language is the expected share of the text's letters in it,
// with minority shares up to kStretch taken as noise (loanwords, names), so that pure text lands near 0 or 1 and a real
// mixture in the middle. The constants were fitted on the tuning half of scripts/make-langid-eval.py.
constexpr double kSwitchCost = 8.0;      // nats for a change of language between two words
constexpr double kShortSwitchCost = 0.0; // ... in a text of fewer than kMinRun words
constexpr double kClauseBonus = 4.0;     // ... less this where a clause or a capitalised word begins, plus it elsewhere
constexpr int kMinRun = 4;               // words of a segment that the text switches into or out of
constexpr double kTemperature = 3.6;     // overlapping grams are not independent: soften their sum
constexpr double kGramEvidenceCap = 4.0; // most that one gram may favour one language, in nats
constexpr double kWordEvidenceCap = 6.0; // most that one word may favour one language, in nats
constexpr double kUnseenShare = 0.5;     // an unlisted gram: this share of the language's rarest listed one
constexpr double kNameWeight = 0.2;      // evidence weight of a name or code word
constexpr double kStretch = 0.13;        // shares up to this are noise; the rest is stretched back to 0..1
constexpr double kWordMiss = 2.0;        // nats against a language whose word list lacks a word that another has
constexpr double kFunctionMiss = 4.0;    // nats against a language with function words, for another's

// Short texts of English and one other language, one cut (see cutShares).
constexpr double kCutShareAtMost = 2 * kStretch; // the segment model's minority share up to which a cut is tried
constexpr double kCutGain = 0.5;                 // nats that two runs must beat one language by
constexpr size_t kCutRunAtLeast = 3;             // plain words of each run
constexpr size_t kCutNativeRunAtLeast = 2;       // ... of a native run of words only its list has
constexpr size_t kCutWordsAtMost = 20;           // longer texts have room for the segment model's runs
constexpr double kCutSideEvidence = 4.0;    // nats a run without its own function words must favour its language by
constexpr double kCutEnglishEvidence = 6.0; // ... for English, against a language with function words of its own
constexpr double kCutEnglishEvidenceNordic = 3.0; // ... against Danish or Norwegian, which share many words with it
constexpr double kCutInsideCost = 4.0;        // nats more that a cut where no clause or capitalised word begins costs
constexpr size_t kTitleWordsAtLeast = 3;      // capitalised words of a run read as a title
constexpr int kCutEnglishListedAtLeast = 1;   // words only the English list has that let an English run stand
constexpr double kCompoundLettersAtLeast = 4; // letters of a native word after a hyphen that counts as plain
constexpr double kCommonLettersAtLeast = 4;   // letters of a common English word that counts for an English run
constexpr double kShortRunLettersAtLeast = 8; // letters of the own word of a short run with a shared function word

// Compounds of languages that join words into one (see compoundOfListedWords).
constexpr size_t kCompoundPartAtLeast = 4;    // letters of each part
constexpr int kCompoundPartsAtMost = 4;       // parts of a compound
constexpr size_t kCompoundLettersAtMost = 48; // longer runs of letters are not split
constexpr size_t kListedLettersAtMost = 16;   // the longest words that the word lists keep

// Among more than kScoredAtMost languages, the n-grams and function words of every word are scored first; only the
// languages within kPruneMargin nats of the best over the text (at most kScoredAtMost) consult the word lists and share
// the text, the others get no share.
constexpr size_t kScoredAtMost = 4;
constexpr double kPruneMargin = 12.0;
constexpr size_t kLanes = 32; // the most languages of the profiles: sets of languages are 32-bit masks

constexpr int kMinGram = 2;
constexpr int kMaxGram = 3;
constexpr int kOrders = kMaxGram - kMinGram + 1;

const char kProfilesPath[] = ":/platform/langid/profiles.bin";

// Per-thread scratch is kept between calls up to this many bytes; a longer text's is freed after it. Blocks from
// kMappedBytes up are mapped from the system and unmapped when freed: the allocator's per-thread arenas would keep
// them, and the process would grow with every thread that once met a long text.
constexpr size_t kKeptScratchBytes = size_t(1) << 16;
constexpr size_t kMappedBytes = size_t(1) << 16;

template <class T> struct ScratchAllocator {
    using value_type = T;

    ScratchAllocator() = default;
    template <class U> ScratchAllocator(const ScratchAllocator<U>&) noexcept {}

    T* allocate(size_t n)
    {
        const size_t bytes = n * sizeof(T);
        if (bytes < kMappedBytes)
            return static_cast<T*>(::operator new(bytes));
        void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t n) noexcept
    {
        const size_t bytes = n * sizeof(T);
        if (bytes < kMappedBytes)
            ::operator delete(block);
        else
            munmap(block, bytes);
    }
    template <class U> bool operator==(const ScratchAllocator<U>&) const noexcept { return true; }
};

template <class T> using Scratch = std::vector<T, ScratchAllocator<T>>;
using ScratchText = std::basic_string<char32_t, std::char_traits<char32_t>, ScratchAllocator<char32_t>>;

template <class Container> void releaseIfLarge(Container& scratch)
{
    if (scratch.capacity() * sizeof(typename Container::value_type) > kKeptScratchBytes)
        Container().swap(scratch);
}

// Grams are keyed by the symbols of their characters: 0 for none, 1 for the blank, 2 on for the letters of the
// profiles in order of appearance; a character that no profile has has no symbol, and no gram holding it is listed.
constexpr int kSymbolBits = 10;
constexpr quint16 kNoSymbol = 0;
constexpr quint16 kBlank = 1;

quint32 gramKey(const quint16* symbols, int length)
{
    quint32 key = 0;
    for (int i = 0; i < length; ++i)
        key |= quint32(symbols[i]) << (kSymbolBits * i);
    return key;
}

// Open addressing from gram key to the gram's quantised log probability in each language, key and values side by
// side in one slot so that a lookup touches one cache line. A zero key marks an empty slot (no gram has key zero).
class GramTable {
public:
    static constexpr quint8 kAbsent = 255;    // the language does not list the gram
    static constexpr double kStep = 1.0 / 12; // nats per quantisation step; 254 steps reach about -21 nats

    // `logProbability` holds one row of `languages` values (NaN for absent) per key.
    void build(const std::vector<quint32>& keys, const std::vector<float>& logProbability, size_t languages)
    {
        size_t size = 16;
        while (size * 2 < keys.size() * 3) // at most two thirds full: small enough to stay in cache
            size *= 2;
        m_mask = size - 1;
        m_stride = (sizeof(quint32) + languages + 3) / 4 * 4;
        m_slots.assign(size * m_stride + kLanes, 0); // a row may be read kLanes bytes wide
        for (size_t row = 0; row < keys.size(); ++row) {
            size_t slot = hash(keys[row]);
            while (keyAt(slot) != 0)
                slot = (slot + 1) & m_mask;
            unsigned char* at = m_slots.data() + slot * m_stride;
            std::memcpy(at, &keys[row], sizeof(quint32));
            for (size_t l = 0; l < languages; ++l) {
                const float v = logProbability[row * languages + l];
                at[sizeof(quint32) + l] =
                    std::isnan(v) ? kAbsent : quint8(std::clamp(std::lround(-double(v) / kStep), 0L, 254L));
            }
        }
    }

    // The quantised values of the key (one byte per language: -value * kStep nats, or kAbsent), or null.
    const quint8* find(quint32 key) const
    {
        if (m_slots.empty())
            return nullptr;
        for (size_t slot = hash(key);; slot = (slot + 1) & m_mask) {
            const quint32 found = keyAt(slot);
            if (found == key)
                return m_slots.data() + slot * m_stride + sizeof(quint32);
            if (found == 0)
                return nullptr;
        }
    }

    size_t slotCount() const { return m_mask + 1; }
    quint32 keyOf(size_t slot) const { return keyAt(slot); }
    const quint8* valuesOf(size_t slot) const { return m_slots.data() + slot * m_stride + sizeof(quint32); }

    // Starts loading the key's first slot, for a find() soon after.
    void prefetch(quint32 key) const
    {
        if (!m_slots.empty())
            __builtin_prefetch(m_slots.data() + hash(key) * m_stride);
    }

private:
    size_t hash(quint32 key) const { return size_t((quint64(key) * 0x9E3779B97F4A7C15ull) >> 40) & m_mask; }
    quint32 keyAt(size_t slot) const
    {
        quint32 key;
        std::memcpy(&key, m_slots.data() + slot * m_stride, sizeof key);
        return key;
    }

    std::vector<unsigned char> m_slots;
    size_t m_stride = 0;
    size_t m_mask = 0;
};

// A word's key: the FNV-1a hash of its lower-case code points (one step per code point), mixed.
class WordHash {
public:
    void add(char32_t c) { m_hash = (m_hash ^ c) * 0x100000001B3ull; }
    quint64 key() const { return mix(m_hash); }

    static quint64 mix(quint64 x)
    {
        x += 0x9E3779B97F4A7C15ull;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        return x ^ (x >> 31);
    }

private:
    quint64 m_hash = 0xCBF29CE484222325ull;
};

// The word list of one language as a blocked Bloom filter: kBits bits of a word within one 64-byte block. A word of
// the list is always found; another is found by mistake about once in two hundred.
class WordFilter {
public:
    static constexpr int kBits = 7;
    static constexpr qsizetype kBlockBytes = 64;

    WordFilter() = default;
    WordFilter(const unsigned char* blocks, quint32 count) : m_blocks(blocks), m_count(count) {}

    bool known() const { return m_count > 0; }
    void prefetch(quint64 key) const
    {
        if (known())
            __builtin_prefetch(block(key));
    }
    bool contains(quint64 key) const
    {
        const unsigned char* at = block(key);
        quint64 bits = WordHash::mix(key);
        for (int i = 0; i < kBits; ++i, bits >>= 9) {
            const unsigned bit = unsigned(bits & 0x1FF);
            if ((at[bit / 8] & (1u << (bit % 8))) == 0)
                return false;
        }
        return true;
    }

private:
    const unsigned char* block(quint64 key) const { return m_blocks + ((key >> 32) * m_count >> 32) * kBlockBytes; }

    const unsigned char* m_blocks = nullptr;
    quint32 m_count = 0;
};

// Function words: by word key, the languages (bit per index) whose function word it is. Open addressing over the
// key's low bits; an empty slot has no languages.
class FunctionWords {
public:
    void build(const std::vector<std::pair<quint64, quint32>>& entries)
    {
        size_t size = 16;
        while (size < entries.size() * 2)
            size *= 2;
        m_mask = size - 1;
        m_slots.assign(size, Slot{});
        for (const auto& [key, languages] : entries) {
            size_t at = key & m_mask;
            while (m_slots[at].languages != 0 && m_slots[at].key != key)
                at = (at + 1) & m_mask;
            m_slots[at].key = key;
            m_slots[at].languages |= languages;
        }
    }

    void prefetch(quint64 key) const
    {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[key & m_mask]);
    }
    quint32 languagesOf(quint64 key) const
    {
        if (m_slots.empty())
            return 0;
        for (size_t at = key & m_mask;; at = (at + 1) & m_mask) {
            const Slot& slot = m_slots[at];
            if (slot.languages == 0 || slot.key == key)
                return slot.languages;
        }
    }

private:
    struct Slot {
        quint64 key = 0;
        quint32 languages = 0;
    };
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
};

// The profiles as loaded.
struct Profiles {
    QStringList codes;
    std::vector<double> unseen; // per language and order: log probability of an unlisted gram
    std::array<std::array<qint16, kLanes>, kOrders> unseenSteps{}; // the same in quantisation steps, by order
    std::vector<quint16> symbols;                                  // by character: its symbol (kNoSymbol past the end)
    GramTable grams;
    QByteArray wordData;            // the word lists' bytes, which `words` points into
    std::vector<WordFilter> words;  // per language; an unknown filter where no list was packed
    std::vector<WordFilter> common; // per language: its common words, an unknown filter where none were packed
    FunctionWords functionWords;
    quint32 functionLists = 0; // the languages (bit per index) with a list of function words

    quint16 symbol(char32_t c) const { return c < symbols.size() ? symbols[c] : kNoSymbol; }
    int languageIndex(const QString& code) const { return int(codes.indexOf(code)); }

    // languageIndex() of a code in any letter case, through a table for two ASCII letters.
    int languageIndexOf(const QString& code) const
    {
        const auto letter = [&](qsizetype i) { return code[i].unicode() | 0x20; }; // lower case of an ASCII letter
        if (code.size() != 2 || letter(0) < u'a' || letter(0) > u'z' || letter(1) < u'a' || letter(1) > u'z')
            return languageIndex(code.toLower());
        if (twoLetters.empty()) // not filled yet: while loading
            return languageIndex(code.toLower());
        return twoLetters[size_t(letter(0) - u'a') * 26 + size_t(letter(1) - u'a')];
    }
    std::vector<qint8> twoLetters; // by two lower-case letters: the language index, or -1
};

// The evidence of one gram for the first of two languages over the second, in nats: the difference of their log
// probabilities (an unlisted gram taking `unseen`), capped and softened.
double gramEvidence(quint8 q0, quint8 q1, double unseen0, double unseen1)
{
    if (q0 == GramTable::kAbsent && q1 == GramTable::kAbsent)
        return 0; // neither language knows the gram: no evidence
    const double v0 = q0 == GramTable::kAbsent ? unseen0 : -GramTable::kStep * q0;
    const double v1 = q1 == GramTable::kAbsent ? unseen1 : -GramTable::kStep * q1;
    return std::clamp(v0 - v1, -kGramEvidenceCap, kGramEvidenceCap) * (1.0 / kTemperature);
}

// The grams that either of two languages lists, with the evidence of each for the first over the second (8 bytes a
// slot: key and evidence), for the common call with two constraints: small enough to stay in the cache.
class PairTable {
public:
    PairTable(const GramTable& all, const std::vector<double>& unseen, int first, int second)
    {
        Scratch<quint64> entries;
        for (size_t slot = 0; slot < all.slotCount(); ++slot) {
            const quint32 key = all.keyOf(slot);
            const quint8* v = all.valuesOf(slot);
            if (key == 0 || (v[first] == GramTable::kAbsent && v[second] == GramTable::kAbsent))
                continue;
            const size_t order = (key >> (2 * kSymbolBits)) != 0 ? 1 : 0; // a third symbol: a 3-gram
            const float evidence = float(gramEvidence(v[first], v[second], unseen[size_t(first) * kOrders + order],
                                                      unseen[size_t(second) * kOrders + order]));
            quint32 bits;
            std::memcpy(&bits, &evidence, sizeof bits);
            entries.push_back(quint64(key) | quint64(bits) << 32);
        }
        m_pairs.assign(kDirect * kDirect, 0.0f);
        for (const quint64 entry : entries) {
            const quint32 key = quint32(entry);
            const quint32 a = key & ((1u << kSymbolBits) - 1), b = key >> kSymbolBits;
            if (a < kDirect && b < kDirect) // a 2-gram of the first symbols (blank, ASCII, Latin-1 letters)
                m_pairs[b * kDirect + a] = evidenceOf(entry);
        }
        size_t size = 16;
        while (size * 2 < entries.size() * 3)
            size *= 2;
        m_mask = size - 1;
        m_slots.assign(size, 0);
        for (const quint64 entry : entries) {
            size_t slot = hash(quint32(entry));
            while (m_slots[slot] != 0)
                slot = (slot + 1) & m_mask;
            m_slots[slot] = entry;
        }
    }

    // evidence() of the 2-gram of two symbols.
    float pairEvidence(quint16 a, quint16 b) const
    {
        if (a < kDirect && b < kDirect)
            return m_pairs[size_t(b) * kDirect + a];
        return evidence(quint32(a) | quint32(b) << kSymbolBits);
    }

    // Starts loading the key's first slot, for an evidence() soon after.
    void prefetch(quint32 key) const { __builtin_prefetch(m_slots.data() + hash(key)); }

    // The gram's evidence for the first language over the second; none (0) where neither lists it.
    float evidence(quint32 key) const
    {
        for (size_t slot = hash(key);; slot = (slot + 1) & m_mask) {
            const quint64 entry = m_slots[slot];
            const quint32 found = quint32(entry);
            if (found == key)
                return evidenceOf(entry);
            if (found == 0)
                return 0.0f;
        }
    }

private:
    size_t hash(quint32 key) const { return size_t((quint64(key) * 0x9E3779B97F4A7C15ull) >> 40) & m_mask; }
    static float evidenceOf(quint64 entry)
    {
        const quint32 bits = quint32(entry >> 32);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    static constexpr quint32 kDirect = 64; // 2-grams of symbols below this are looked up directly

    Scratch<quint64> m_slots;
    Scratch<float> m_pairs; // direct 2-grams: second symbol * kDirect + first
    size_t m_mask = 0;
};

// The pair table of two languages, built on first use; the last few pairs are kept.
std::shared_ptr<const PairTable> pairTable(const GramTable& all, const std::vector<double>& unseen, int first,
                                           int second)
{
    struct Kept {
        int first, second;
        std::shared_ptr<const PairTable> table;
    };
    thread_local Kept last{-1, -1, nullptr};
    if (last.first == first && last.second == second)
        return last.table;
    static std::mutex mutex;
    static std::vector<Kept> kept;
    std::lock_guard lock(mutex);
    auto found =
        std::find_if(kept.begin(), kept.end(), [&](const Kept& k) { return k.first == first && k.second == second; });
    if (found == kept.end()) {
        // One native language and English in practice; all with English fit (each at most 150 KB).
        if (kept.size() >= 24)
            kept.erase(kept.begin());
        kept.push_back({first, second, std::make_shared<const PairTable>(all, unseen, first, second)});
        found = kept.end() - 1;
    }
    last = *found;
    return last.table;
}

// True for the characters after which a capital starts a sentence or a title rather than a name.
bool opensSentence(char32_t c)
{
    static constexpr std::u32string_view marks = U".!?:;\"(-*\u00A1\u00AB\u00BF\u2013\u2014\u201C\u201E";
    return marks.find(c) != std::u32string_view::npos;
}

// True for the characters after which another language may well begin.
bool opensClause(char32_t c)
{
    static constexpr std::u32string_view marks = U",.;:!?()\"-/\u00AB\u00BB\u201C\u201D\u2013\u2014";
    return marks.find(c) != std::u32string_view::npos;
}

// What the word splitter needs to know of a character, looked up in a table below U+2000 (Latin, Greek, Cyrillic).
struct CharInfo {
    enum Flag : quint8 {
        letter = 1,
        upper = 2,
        lower = 4,
        space = 8,
        code = 16,
        letterOrNumber = 32,
        opensSentence = 64, // see opensSentence()
        opensClause = 128,  // see opensClause()
    };
    char32_t lowerLetter = 0;        // the lower-case letter
    quint16 lowerSymbol = kNoSymbol; // its symbol
    quint8 flags = 0;
};

// scoreWord for two languages through their pair table.
void scorePairWord(const PairTable& pair, const std::vector<quint16>& padded, double* score)
{
    // The 3-gram lookups are independent: start them all before using any (2-grams are mostly direct).
    for (size_t at = 0; at + 3 <= padded.size(); ++at)
        pair.prefetch(gramKey(padded.data() + at, 3));
    double evidence = 0; // for the first language over the second: only the difference counts
    for (size_t at = 0; at + 2 <= padded.size(); ++at) {
        const quint16* gram = padded.data() + at;
        if (gram[0] != kNoSymbol && gram[1] != kNoSymbol)
            evidence += pair.pairEvidence(gram[0], gram[1]);
    }
    for (size_t at = 0; at + 3 <= padded.size(); ++at) {
        const quint16* gram = padded.data() + at;
        if (gram[0] != kNoSymbol && gram[1] != kNoSymbol && gram[2] != kNoSymbol)
            evidence += pair.evidence(gramKey(gram, 3));
    }
    score[0] += std::min(evidence, 0.0);
    score[1] += std::min(-evidence, 0.0);
}

bool isCodeMark(char32_t c)
{
    return QChar::isDigit(c) || c == U'_' || c == U'/' || c == U'\\' || c == U'@' || c == U'+' || c == U'=';
}

CharInfo charInfo(const Profiles& p, char32_t c)
{
    CharInfo info;
    if (QChar::isLetter(c)) {
        info.flags |= CharInfo::letter;
        info.lowerLetter = QChar::toLower(c);
        info.lowerSymbol = p.symbol(info.lowerLetter);
    }
    if (QChar::isUpper(c))
        info.flags |= CharInfo::upper;
    if (QChar::isLower(c))
        info.flags |= CharInfo::lower;
    if (QChar::isSpace(c))
        info.flags |= CharInfo::space;
    if (isCodeMark(c))
        info.flags |= CharInfo::code;
    if (QChar::isLetterOrNumber(c))
        info.flags |= CharInfo::letterOrNumber;
    if (opensSentence(c))
        info.flags |= CharInfo::opensSentence;
    if (opensClause(c))
        info.flags |= CharInfo::opensClause;
    return info;
}

struct CharTable {
    static constexpr char32_t kSize = 0x2000;
    std::vector<CharInfo> table;

    explicit CharTable(const Profiles& p) : table(kSize)
    {
        for (char32_t c = 0; c < kSize; ++c)
            table[c] = charInfo(p, c);
    }
};

const CharTable& charTable(const Profiles& p)
{
    static const CharTable table(p);
    return table;
}

class Reader {
public:
    explicit Reader(const QByteArray& data) : m_data(data) {}

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_pos == m_data.size(); }

    template <typename T> T read()
    {
        T value{};
        if (!need(sizeof(T)))
            return value;
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, m_data.constData() + m_pos, sizeof(T));
        m_pos += qsizetype(sizeof(T));
        quint64 v = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            v |= quint64(bytes[i]) << (8 * i);
        return T(v);
    }

    // The next `count` bytes, without a copy (empty once the data runs out).
    std::string_view view(qsizetype count)
    {
        if (!need(size_t(count)))
            return {};
        const std::string_view out(m_data.constData() + m_pos, size_t(count));
        m_pos += count;
        return out;
    }

    QByteArray bytes(qsizetype count)
    {
        if (!need(size_t(count)))
            return {};
        QByteArray out = m_data.mid(m_pos, count);
        m_pos += count;
        return out;
    }

private:
    bool need(size_t count)
    {
        if (!m_ok || size_t(m_data.size() - m_pos) < count)
            m_ok = false;
        return m_ok;
    }

    const QByteArray& m_data;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

// Strict UTF-8 (no overlong forms, surrogates or values past U+10FFFF) into scalars.
bool decodeUtf8(std::string_view bytes, std::u32string& out)
{
    out.clear();
    for (size_t at = 0; at < bytes.size();) {
        const auto byte = [&](size_t i) { return quint8(bytes[i]); };
        const quint8 lead = byte(at);
        const size_t length = lead < 0x80             ? 1
                              : (lead & 0xE0) == 0xC0 ? 2
                              : (lead & 0xF0) == 0xE0 ? 3
                              : (lead & 0xF8) == 0xF0 ? 4
                                                      : 0;
        if (length == 0 || at + length > bytes.size())
            return false;
        char32_t c = length == 1 ? lead : char32_t(lead & (0xFF >> (length + 1)));
        for (size_t i = 1; i < length; ++i) {
            if ((byte(at + i) & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (byte(at + i) & 0x3F);
        }
        static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        out += c;
        at += length;
    }
    return true;
}

bool parseProfiles(const QByteArray& data, Profiles& out)
{
    Reader in(data);
    if (in.bytes(4) != QByteArrayLiteral("VLP1"))
        return false;
    const int languages = in.read<quint16>();
    if (languages > 32) // sets of languages are 32-bit masks
        return false;
    std::vector<std::array<double, kOrders>> totals(static_cast<size_t>(languages));
    for (int l = 0; l < languages && in.ok(); ++l) {
        const QByteArray code = in.bytes(in.read<quint8>());
        out.codes.append(QString::fromLatin1(code).toLower());
        for (int n = 0; n < kOrders; ++n)
            totals[size_t(l)][size_t(n)] = double(in.read<quint64>());
    }
    if (!in.ok() || languages == 0)
        return false;

    std::vector<std::array<double, kOrders>> rarest(static_cast<size_t>(languages));
    for (auto& r : rarest)
        r.fill(std::numeric_limits<double>::infinity());
    const quint32 grams = in.read<quint32>();
    std::vector<quint32> keys;
    quint16 nextSymbol = kBlank + 1;
    out.symbols.assign(size_t(U' ') + 1, kNoSymbol);
    out.symbols[U' '] = kBlank;
    std::vector<float> logProbability; // row per key, NaN where a language lacks the gram
    const float absent = std::numeric_limits<float>::quiet_NaN();
    for (quint32 g = 0; g < grams && in.ok(); ++g) {
        std::u32string gram;
        if (!decodeUtf8(in.view(in.read<quint8>()), gram))
            return false;
        const int entries = in.read<quint8>();
        const int order = int(gram.size());
        const bool usable = order >= kMinGram && order <= kMaxGram;
        quint32 row = 0;
        if (usable) {
            std::array<quint16, kMaxGram> symbols{};
            for (int i = 0; i < order; ++i) {
                const char32_t c = gram[size_t(i)];
                if (c > 0x10FFFF || nextSymbol >= (1 << kSymbolBits))
                    return false;
                if (c >= out.symbols.size())
                    out.symbols.resize(size_t(c) + 1, kNoSymbol);
                if (out.symbols[c] == kNoSymbol)
                    out.symbols[c] = nextSymbol++;
                symbols[size_t(i)] = out.symbols[c];
            }
            row = quint32(keys.size());
            keys.push_back(gramKey(symbols.data(), order));
            logProbability.resize(size_t(row + 1) * size_t(languages), absent);
        }
        for (int e = 0; e < entries && in.ok(); ++e) {
            const int language = in.read<quint8>();
            const double count = double(in.read<quint32>());
            if (!usable || language >= languages || count <= 0)
                continue;
            const int n = order - kMinGram;
            const double total = totals[size_t(language)][size_t(n)];
            if (total <= 0)
                continue;
            logProbability[size_t(row) * size_t(languages) + size_t(language)] = float(std::log(count / total));
            rarest[size_t(language)][size_t(n)] = std::min(rarest[size_t(language)][size_t(n)], count);
        }
    }
    if (!in.ok() || !in.atEnd())
        return false;
    out.grams.build(keys, logProbability, size_t(languages));

    out.unseen.resize(size_t(languages) * kOrders);
    for (int l = 0; l < languages; ++l) {
        for (int n = 0; n < kOrders; ++n) {
            const double total = totals[size_t(l)][size_t(n)];
            const double rare = std::isfinite(rarest[size_t(l)][size_t(n)]) ? rarest[size_t(l)][size_t(n)] : 1.0;
            out.unseen[size_t(l) * kOrders + size_t(n)] = std::log(kUnseenShare * rare / std::max(total, 1.0));
            out.unseenSteps[size_t(n)][size_t(l)] = qint16(
                std::clamp(std::lround(-out.unseen[size_t(l) * kOrders + size_t(n)] / GramTable::kStep), 0L, 4096L));
        }
    }
    return true;
}

// Reads the word lists into `out.words` and the function words into `out.functionWords`, matched to the profiles'
// languages by code.
bool parseWords(Profiles& out)
{
    Reader in(out.wordData);
    if (in.bytes(4) != QByteArrayLiteral("VLW3"))
        return false;
    out.words.assign(size_t(out.codes.size()), WordFilter{});
    out.common.assign(size_t(out.codes.size()), WordFilter{});
    const int languages = in.read<quint16>();
    qsizetype at = 6;
    std::vector<std::pair<quint64, quint32>> function;
    for (int l = 0; l < languages && in.ok(); ++l) {
        const int length = in.read<quint8>();
        const QString code = QString::fromLatin1(in.bytes(length)).toLower();
        const int index = out.languageIndex(code);
        const int functionCount = in.read<quint16>();
        for (int i = 0; i < functionCount; ++i) {
            const quint64 key = in.read<quint64>();
            if (index >= 0)
                function.push_back({key, 1u << index});
        }
        if (index >= 0 && functionCount > 0)
            out.functionLists |= 1u << index;
        at += 1 + length + 2 + qsizetype(functionCount) * 8;
        for (std::vector<WordFilter>* filters : {&out.words, &out.common}) { // the word list, then its common words
            const quint32 blocks = in.read<quint32>();
            at += 4;
            if (!in.ok() || qsizetype(blocks) > (out.wordData.size() - at) / WordFilter::kBlockBytes)
                return false;
            const auto* data = reinterpret_cast<const unsigned char*>(out.wordData.constData()) + at;
            in.view(qsizetype(blocks) * WordFilter::kBlockBytes);
            at += qsizetype(blocks) * WordFilter::kBlockBytes;
            if (index >= 0)
                (*filters)[size_t(index)] = WordFilter(data, blocks);
        }
    }
    out.functionWords.build(function);
    return in.ok() && in.atEnd();
}

const Profiles& profiles()
{
    static const Profiles loaded = [] {
        Profiles p;
        QFile file(QString::fromLatin1(kProfilesPath));
        if (!file.open(QIODevice::ReadOnly) || !parseProfiles(file.readAll(), p)) {
            qWarning("langid: the language profiles are missing or damaged");
            return Profiles{};
        }
        p.twoLetters.assign(26 * 26, -1);
        for (qsizetype l = 0; l < p.codes.size(); ++l) {
            const QString& code = p.codes[l];
            if (code.size() == 2 && code[0] >= u'a' && code[0] <= u'z' && code[1] >= u'a' && code[1] <= u'z')
                p.twoLetters[size_t(code[0].unicode() - u'a') * 26 + size_t(code[1].unicode() - u'a')] = qint8(l);
        }
        const std::string_view words = langIdWordData();
        p.wordData = QByteArray::fromRawData(words.data(), qsizetype(words.size()));
        if (!parseWords(p)) {
            qWarning("langid: the word lists are missing or damaged");
            p.words.assign(size_t(p.codes.size()), WordFilter{}); // none of a damaged file is used
            p.common.assign(size_t(p.codes.size()), WordFilter{});
            p.functionWords = FunctionWords{};
            p.functionLists = 0;
        }
        return p;
    }();
    return loaded;
}

class NgramRecognizer final : public LanguageRecognizer {
public:
    QList<LanguageHypothesis> hypotheses(QStringView text, const QStringList& constraints, int maximum) const override;
};

// Calls `use(order, row)` for each of the word's grams (padded with a blank at each end) that the table lists, 2-grams
// first, with the row of its quantised values.
template <class Use> void forEachListedGram(const Profiles& p, const std::vector<quint16>& padded, Use&& use)
{
    // The lookups are independent: start them all before using any.
    for (int order = kMinGram; order <= kMaxGram; ++order) {
        for (size_t at = 0; at + size_t(order) <= padded.size(); ++at)
            p.grams.prefetch(gramKey(padded.data() + at, order));
    }
    for (int order = kMinGram; order <= kMaxGram; ++order) {
        for (size_t at = 0; at + size_t(order) <= padded.size(); ++at) {
            const quint16* gram = padded.data() + at;
            if (gram[0] == kNoSymbol || gram[1] == kNoSymbol || (order == 3 && gram[2] == kNoSymbol))
                continue;
            if (const quint8* row = p.grams.find(gramKey(gram, order)))
                use(order, row);
        }
    }
}

// Adds each language's evidence for one word (lower-case letters, padded with a blank at each end) to `score`;
// `values` is scratch space of one double per language.
void scoreWord(const Profiles& p, const std::vector<int>& languages, const std::vector<quint16>& padded, double* score,
               double* values)
{
    const size_t k = languages.size();
    forEachListedGram(p, padded, [&](int order, const quint8* row) {
        const double* unseen = p.unseen.data() + (order - kMinGram);
        bool listed = false;
        double best = -std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < k; ++i) {
            const int language = languages[i];
            const quint8 q = row[language];
            listed = listed || q != GramTable::kAbsent;
            values[i] = q == GramTable::kAbsent ? unseen[size_t(language) * kOrders] : -GramTable::kStep * q;
            best = std::max(best, values[i]);
        }
        if (!listed)
            return; // no constraint language knows the gram: no evidence
        for (size_t i = 0; i < k; ++i)
            score[i] += std::max(values[i] - best, -kGramEvidenceCap) * (1.0 / kTemperature);
    });
}

// Quantisation steps of every language of the profiles side by side: kLanes 16-bit lanes in four vectors of eight,
// which every x86-64 processor has registers for.
using Steps = qint16 __attribute__((vector_size(16)));
using StepBytes = quint8 __attribute__((vector_size(16)));
using StepWords = quint64 __attribute__((vector_size(16)));
constexpr size_t kStepVectors = kLanes / 8;
struct Lanes {
    std::array<Steps, kStepVectors> v{};

    qint16 at(size_t lane) const { return v[lane / 8][lane % 8]; }
    void set(size_t lane, qint16 value) { v[lane / 8][lane % 8] = value; }
};

// The least of eight lanes, in every lane.
[[gnu::always_inline]] inline Steps leastOf(Steps m)
{
    Steps t = __builtin_shufflevector(m, m, 4, 5, 6, 7, 0, 1, 2, 3);
    m = m < t ? m : t;
    t = __builtin_shufflevector(m, m, 2, 3, 0, 1, 6, 7, 4, 5);
    m = m < t ? m : t;
    t = __builtin_shufflevector(m, m, 1, 0, 3, 2, 5, 4, 7, 6);
    return m < t ? m : t;
}

// scoreWord for many languages at once, in quantisation steps over every language of the profiles side by side;
// `excluded` is 0 in the lane of a language asked for and large in any other (which then never sets the best nor lists
// a gram). The unseen values are rounded to whole steps.
void scoreManyWord(const Profiles& p, const Lanes& excluded, const std::vector<quint16>& padded,
                   std::array<qint32, kLanes>& total)
{
    constexpr qint16 kCap = qint16(kGramEvidenceCap / GramTable::kStep + 0.5);
    constexpr size_t kFlushEvery = 512; // grams: kCap times this stays within a lane
    const Steps zero = {};
    const Steps cap = zero + kCap;
    Lanes unstored; // 0x00FF in the lanes past the profiles' languages: they read as absent
    Lanes asked;    // -1 in the lanes of the languages asked for
    for (size_t l = 0; l < kLanes; ++l) {
        unstored.set(l, l < size_t(p.codes.size()) ? 0 : GramTable::kAbsent);
        asked.set(l, excluded.at(l) == 0 ? -1 : 0);
    }
    total.fill(0);
    Lanes sum;
    size_t summed = 0;
    const auto flush = [&] {
        for (size_t l = 0; l < kLanes; ++l)
            total[l] += sum.at(l);
        sum = Lanes{};
        summed = 0;
    };
    Lanes unseen[kOrders];
    for (size_t n = 0; n < kOrders; ++n)
        std::memcpy(unseen[n].v.data(), p.unseenSteps[n].data(), sizeof unseen[n].v);
    forEachListedGram(p, padded, [&](int order, const quint8* found) {
        const Lanes& orderUnseen = unseen[order - kMinGram];
        Lanes value;
        Steps listed = zero, best = zero + std::numeric_limits<qint16>::max();
        for (size_t h = 0; h < kStepVectors / 2; ++h) {
            StepBytes bytes;
            std::memcpy(&bytes, found + 16 * h, sizeof bytes); // the table is padded: past the last row too
            const StepBytes none = {};
            for (size_t half = 0; half < 2; ++half) {
                const size_t i = 2 * h + half;
                Steps q = half == 0 ? Steps(__builtin_shufflevector(bytes, none, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5,
                                                                    21, 6, 22, 7, 23))
                                    : Steps(__builtin_shufflevector(bytes, none, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28,
                                                                    13, 29, 14, 30, 15, 31));
                q |= unstored.v[i];
                const Steps absent = q == GramTable::kAbsent;
                value.v[i] = ((q & ~absent) | (orderUnseen.v[i] & absent)) + excluded.v[i];
                listed |= ~absent & asked.v[i];
                best = value.v[i] < best ? value.v[i] : best;
            }
        }
        const StepWords any = StepWords(listed);
        if ((any[0] | any[1]) == 0)
            return; // no language asked for knows the gram: no evidence
        best = leastOf(best);
        for (size_t i = 0; i < kStepVectors; ++i) {
            const Steps below = value.v[i] - best;
            sum.v[i] += below < cap ? below : cap;
        }
        if (++summed == kFlushEvery)
            flush();
    });
    flush();
}

// The n-gram evidence of recent words for many languages, per thread, by language (scoreManyWord's totals); indexed
// by the word's key, for one set of languages asked for.
struct ManyWordCache {
    struct Entry {
        quint64 key = 0;
        quint32 asked = 0; // 0 for none
        std::array<qint32, kLanes> total;
    };
    static constexpr size_t kSize = 1024;
    std::vector<Entry> entries = std::vector<Entry>(kSize);

    Entry& slot(quint64 key) { return entries[size_t(key >> 48) & (kSize - 1)]; }
};

// Word-list evidence: where some languages list the word and others do not, those that do not lose kWordMiss nats
// (half that for a language without a list). Returns the languages (bit per place in `filters`) whose list has it.
quint32 scoreListedWord(std::span<const WordFilter* const> filters, quint64 key, double* score)
{
    const size_t k = filters.size();
    std::array<signed char, 32> listed; // 1 listed, 0 not, -1 no list; only the first k are set (k <= 32)
    bool some = false, missing = false;
    quint32 in = 0;
    for (size_t i = 0; i < k; ++i) {
        listed[i] = filters[i]->known() ? (filters[i]->contains(key) ? 1 : 0) : -1;
        some = some || listed[i] == 1;
        missing = missing || listed[i] == 0;
        in |= listed[i] == 1 ? 1u << i : 0;
    }
    if (!some || !missing)
        return in;
    for (size_t i = 0; i < k; ++i)
        score[i] -= listed[i] == 1 ? 0.0 : listed[i] == 0 ? kWordMiss : kWordMiss / 2;
    return in;
}

// Whether a word (lower-case letters) that no list has is a compound of words of `list`: two to `parts` of them, each
// of kCompoundPartAtLeast letters or more, joined directly or by a linking s, n or e, at least one of them a word that
// `other` lacks ("kryptografie|bibliothek", "verifikation|s|programm", "lauf|zeit|bibliotheken"). `own` tells whether
// a part before `word` was one.
bool compoundOfListedWords(const WordFilter& list, const WordFilter& other, std::u32string_view word, int parts,
                           bool own = false)
{
    const auto keyOf = [](std::u32string_view letters) {
        WordHash hash;
        for (const char32_t c : letters)
            hash.add(c);
        return hash.key();
    };
    const size_t n = word.size();
    WordHash head;
    for (size_t i = 0; i < std::min(n, kListedLettersAtMost); ++i) {
        head.add(word[i]);
        if (i + 1 < kCompoundPartAtLeast || n - (i + 1) < kCompoundPartAtLeast || !list.contains(head.key()))
            continue;
        const bool headOwn = own || !other.contains(head.key());
        for (const char32_t link : {U'\0', U's', U'n', U'e'}) {
            const size_t from = i + 1 + (link != U'\0' ? 1 : 0);
            if (link != U'\0' && word[i + 1] != link)
                continue;
            const std::u32string_view tail = word.substr(from);
            if (tail.size() < kCompoundPartAtLeast)
                continue;
            if (tail.size() <= kListedLettersAtMost) {
                const quint64 key = keyOf(tail);
                if (list.contains(key) && (headOwn || !other.contains(key)))
                    return true;
            }
            if (parts > 2 && compoundOfListedWords(list, other, tail, parts - 1, headOwn))
                return true;
        }
    }
    return false;
}

// Word-list evidence of a compound, for two languages: where the word is in neither list but is a compound of listed
// words of a language that writes compounds as one word (`compounding`, bit per place), the other loses kWordMiss
// nats as it would for a listed word. Returns the languages (bit per place) whose words make it.
quint32 scoreCompoundWord(std::span<const WordFilter* const> filters, quint32 compounding, std::u32string_view word,
                          double* score)
{
    if (filters.size() != 2 || compounding == 0 || word.size() < 2 * kCompoundPartAtLeast ||
        word.size() > kCompoundLettersAtMost || !filters[0]->known() || !filters[1]->known())
        return 0;
    quint32 in = 0;
    for (size_t i = 0; i < 2; ++i) {
        if ((compounding & (1u << i)) != 0 &&
            compoundOfListedWords(*filters[i], *filters[1 - i], word, kCompoundPartsAtMost))
            in |= 1u << i;
    }
    if (in == 1 || in == 2)
        score[in == 1 ? 1 : 0] -= kWordMiss;
    return in;
}

// Function-word evidence: where the word is a function word (`of`, bit per language index) of some of the `asked`
// languages, those others with a list of function words lose kFunctionMiss nats (a language without a list, none).
void scoreFunctionWord(const Profiles& p, const std::vector<int>& languages, quint32 asked, quint32 of, double* score)
{
    if ((of & asked) == 0)
        return;
    for (size_t i = 0; i < languages.size(); ++i) {
        const quint32 bit = 1u << languages[i];
        if ((p.functionLists & bit) != 0 && (of & bit) == 0)
            score[i] -= kFunctionMiss;
    }
}

// One word: its letters, its evidence weight, and per language its likelihood relative to its best language.
struct Words {
    Scratch<double> letters;
    Scratch<double> weight;
    Scratch<double> emission;    // word * k + language
    Scratch<double> evidence;    // the same as its logarithm, for two languages
    Scratch<double> rawEvidence; // the same before the word's weight
    Scratch<quint64> keys;       // the word's key, where the word lists are consulted after the n-grams
    std::vector<bool> boundary;  // whether the word opens a clause or starts with a capital
    std::vector<bool> clause;    // whether the word opens a clause
    std::vector<bool> noun;      // whether the word may be a German noun rather than a name
    Scratch<quint32> function;   // the languages asked for (bit per index) whose function word it is
    Scratch<quint8> listed;      // of two languages, those (bit per place asked) whose word list has the word
    std::vector<bool> common;    // of English and another language, whether both lists have it and it is common English
    std::vector<bool> joined;    // whether the word is part of a hyphenated token
    std::vector<bool> last;      // whether the word is the last of its blank-separated token
    std::vector<bool> capital;   // whether the word starts with a capital (in text with lower-case letters)
    std::vector<bool> titled;    // whether the word is a name only for its capital inside a sentence
    std::vector<bool> named;     // whether the word itself reads as a name (two capitals, a capital inside it)
    std::vector<bool> bracketed; // whether the word is inside parentheses
};

// The evidence of recent words for two languages, per thread: frequent words recur within a text and across texts.
// Indexed by the word's key; an entry holds the key and the languages (index + 1 of each, in the order asked).
struct PairWordCache {
    struct Entry {
        quint64 key = 0;
        quint32 pair : 24 = 0;  // 0 for none
        quint32 listed : 7 = 0; // the languages of the pair (bit per place) whose word list has it
        quint32 common : 1 = 0; // see Words::common
        quint32 function = 0;   // the languages of the pair whose function word it is
        double first = 0;
        double second = 0;
    };
    static_assert((kLanes + 1) << 16 < (1u << 24), "a pair of languages fits in 24 bits");
    static_assert(sizeof(Entry) == 32, "two entries a cache line");
    static constexpr size_t kSize = 2048;
    std::vector<Entry> entries = std::vector<Entry>(kSize);

    Entry& slot(quint64 key) { return entries[size_t(key >> 48) & (kSize - 1)]; }
};

// After scoreManyWord and the function words: the languages within kPruneMargin of the best over the text's words (each
// word's evidence weighted as its emission will be), at most kScoredAtMost, in the order asked. Narrows the emissions
// to them and adds their word-list evidence.
std::vector<int> keepLikely(const Profiles& p, const std::vector<int>& languages, Words& out)
{
    const size_t k = languages.size();
    const size_t n = out.weight.size();
    std::vector<double> total(k, 0.0);
    for (size_t w = 0; w < n; ++w) {
        const double* e = out.emission.data() + w * k;
        const double top = *std::max_element(e, e + k);
        for (size_t i = 0; i < k; ++i)
            total[i] += out.weight[w] * std::max(e[i] - top, -kWordEvidenceCap);
    }
    const double best = *std::max_element(total.begin(), total.end());
    std::array<bool, kLanes> keep{};
    for (size_t kept = 0; kept < kScoredAtMost; ++kept) { // the best not yet kept, the first of equals
        size_t next = k;
        for (size_t i = 0; i < k; ++i) {
            if (!keep[i] && total[i] >= best - kPruneMargin && (next == k || total[i] > total[next]))
                next = i;
        }
        if (next == k)
            break;
        keep[next] = true;
    }
    std::vector<int> kept;
    std::vector<size_t> from;
    for (size_t i = 0; i < k; ++i) {
        if (keep[i]) {
            kept.push_back(languages[i]);
            from.push_back(i);
        }
    }
    const size_t c = kept.size();
    for (size_t w = 0; w < n; ++w) { // in place: a word's narrowed row never starts after its old one
        for (size_t j = 0; j < c; ++j)
            out.emission[w * c + j] = out.emission[w * k + from[j]];
    }
    out.emission.resize(n * c);
    std::vector<const WordFilter*> filters(c);
    for (size_t j = 0; j < c; ++j)
        filters[j] = &p.words[size_t(kept[j])];
    constexpr size_t kAhead = 4; // words whose filter blocks are on their way
    const auto prefetch = [&](size_t w) {
        for (const WordFilter* filter : filters)
            filter->prefetch(out.keys[w]);
    };
    for (size_t w = 0; w < std::min(n, kAhead); ++w)
        prefetch(w);
    for (size_t w = 0; w < n; ++w) {
        if (w + kAhead < n)
            prefetch(w + kAhead);
        double* score = out.emission.data() + w * c;
        scoreListedWord(filters, out.keys[w], score);
    }
    return kept;
}

// Splits the text into words (runs of letters) and scores them. In text with lower-case letters, a name is a word
// with a capital after its first letter, one beginning with two capitals, or a capitalised word inside a sentence
// (not first in the text, nor after a sentence or clause mark, nor a function word of a language asked for; where
// German is asked for, one that looks German counts in full as a noun); a word in a blank-separated token with digits
// or code marks (_ / \\ @ + =, a dot inside), or in a token without capitals of three or more hyphenated parts (a
// package name), is code. Names and code count kNameWeight of their evidence. Among more than kScoredAtMost languages,
// the n-grams of every word are scored first, then only the languages within kPruneMargin of the best over the text
// (weighted as above) are kept, and only they consult the word lists. Returns the languages that the emissions are for,
// in the order asked.
std::vector<int> scoreWords(const Profiles& p, std::vector<int> languages, const ScratchText& scalars, Words& out)
{
    const CharTable& known = charTable(p);
    thread_local Scratch<CharInfo> info; // kept between calls
    info.resize(scalars.size());
    bool hasLower = false;
    for (size_t i = 0; i < scalars.size(); ++i) {
        info[i] = scalars[i] < CharTable::kSize ? known.table[scalars[i]] : charInfo(p, scalars[i]);
        hasLower = hasLower || (info[i].flags & CharInfo::lower);
    }
    const auto is = [&](size_t i, quint8 flag) { return i < info.size() && (info[i].flags & flag) != 0; };

    size_t k = languages.size();
    out.letters.clear();
    out.weight.clear();
    out.emission.clear();
    out.boundary.clear();
    out.clause.clear();
    out.noun.clear();
    out.keys.clear();
    out.function.clear();
    out.listed.clear();
    out.common.clear();
    out.evidence.clear();
    out.joined.clear();
    out.last.clear();
    out.capital.clear();
    out.titled.clear();
    out.named.clear();
    out.bracketed.clear();
    out.rawEvidence.clear();
    thread_local std::vector<quint16> padded;
    thread_local ScratchText lowerWord;         // the word's lower-case letters
    std::vector<double> values(k == 2 ? 0 : k); // scoreWord's scratch: two languages need none
    const bool many = k > kScoredAtMost;
    Lanes excluded;
    for (size_t l = 0; l < kLanes; ++l)
        excluded.set(l, 1024);
    for (const int l : languages)
        excluded.set(size_t(l), 0);
    // Two languages go through the table of their pair, kept once for either order.
    const bool swapped = k == 2 && languages[0] > languages[1];
    const std::shared_ptr<const PairTable> pair =
        k == 2 ? pairTable(p.grams, p.unseen, languages[swapped ? 1 : 0], languages[swapped ? 0 : 1]) : nullptr;
    thread_local PairWordCache pairWords;
    const quint32 pairTag = k == 2 ? quint32(languages[0] + 1) << 16 | quint32(languages[1] + 1) : 0;
    std::array<const WordFilter*, kLanes> filterOf;
    const std::span<const WordFilter* const> filters(filterOf.data(), k);
    quint32 asked = 0; // bit per language index
    for (size_t i = 0; i < k; ++i) {
        filterOf[i] = &p.words[size_t(languages[i])];
        asked |= 1u << languages[i];
    }
    // Of English and another language, English's common words among those both lists have.
    static const int english = p.languageIndex(QStringLiteral("en"));
    const WordFilter* commonEnglish =
        k == 2 && (languages[0] == english || languages[1] == english) && p.common[size_t(english)].known()
            ? &p.common[size_t(english)]
            : nullptr;
    // German capitalises its nouns: there a capital inside a sentence may make no name, but a German noun.
    static const int german = p.languageIndex(QStringLiteral("de"));
    const bool nounCapitals = std::find(languages.begin(), languages.end(), german) != languages.end();
    // Of two languages, those (bit per place) that write their compounds as one word.
    static const quint32 compounds = [&p] {
        quint32 bits = 0;
        for (const char* code : {"de", "nl", "da", "nb", "sv"}) {
            const int index = p.languageIndex(QString::fromLatin1(code));
            bits |= index >= 0 ? 1u << index : 0u;
        }
        return bits;
    }();
    quint32 compounding = 0;
    for (size_t i = 0; k == 2 && i < k; ++i)
        compounding |= (compounds >> languages[i] & 1u) << i;
    size_t tokenFirstWord = 0;
    bool tokenIsCode = false;
    int tokenJoins = 0;        // hyphens between letters or digits
    bool tokenCapital = false; // whether a letter of the token is a capital
    const auto endToken = [&] {
        if (tokenIsCode || (tokenJoins >= 2 && !tokenCapital)) { // code, or a package name like xfconf-query-dev
            for (size_t w = tokenFirstWord; w < out.weight.size(); ++w)
                out.weight[w] = std::min(out.weight[w], kNameWeight);
        }
        if (tokenJoins > 0) {
            for (size_t w = tokenFirstWord; w < out.weight.size(); ++w)
                out.joined[w] = true;
        }
        if (out.weight.size() > tokenFirstWord)
            out.last[out.weight.size() - 1] = true;
        tokenFirstWord = out.weight.size();
        tokenIsCode = false;
        tokenJoins = 0;
        tokenCapital = false;
    };
    int depth = 0; // of parentheses
    size_t at = 0;
    while (at < scalars.size()) {
        if (!is(at, CharInfo::letter)) {
            if (scalars[at] == U'(')
                ++depth;
            else if (scalars[at] == U')')
                depth = std::max(depth - 1, 0);
            if (is(at, CharInfo::space))
                endToken();
            else if (is(at, CharInfo::code) || (scalars[at] == U'.' && at > 0 && is(at - 1, CharInfo::letterOrNumber) &&
                                                is(at + 1, CharInfo::letterOrNumber)))
                tokenIsCode = true;
            else if (scalars[at] == U'-' && at > 0 && is(at - 1, CharInfo::letterOrNumber) &&
                     is(at + 1, CharInfo::letterOrNumber))
                ++tokenJoins;
            ++at;
            continue;
        }
        padded.assign(1, kBlank);
        size_t before = at; // the text before the word, less blanks
        while (before > 0 && is(before - 1, CharInfo::space))
            --before;
        const bool capital = hasLower && is(at, CharInfo::upper);
        out.clause.push_back(before == 0 || is(before - 1, CharInfo::opensClause)); // the text's start opens both
        out.boundary.push_back(out.clause.back() || capital);
        const bool insideSentence =
            is(at + 1, CharInfo::letter) && before > 0 && !is(before - 1, CharInfo::opensSentence);
        const bool twoCapitals = capital && is(at + 1, CharInfo::upper);
        bool innerCapital = false;
        WordHash hash;
        for (; is(at, CharInfo::letter); ++at) {
            innerCapital = innerCapital || (hasLower && padded.size() > 1 && is(at, CharInfo::upper));
            tokenCapital = tokenCapital || is(at, CharInfo::upper);
            padded.push_back(info[at].lowerSymbol);
            hash.add(info[at].lowerLetter);
        }
        padded.push_back(kBlank);
        const quint64 key = hash.key();
        const size_t base = out.emission.size();
        out.emission.resize(base + k, 0.0);
        double* score = out.emission.data() + base;
        PairWordCache::Entry* cached = pair != nullptr ? &pairWords.slot(key) : nullptr;
        quint32 functionOf = 0; // the asked languages whose function word it is
        if (many) {
            p.functionWords.prefetch(key);
            thread_local ManyWordCache manyWords;
            ManyWordCache::Entry& entry = manyWords.slot(key);
            if (entry.key != key || entry.asked != asked) {
                scoreManyWord(p, excluded, padded, entry.total);
                entry.key = key;
                entry.asked = asked;
            }
            for (size_t i = 0; i < k; ++i)
                score[i] = -double(entry.total[size_t(languages[i])]) * (GramTable::kStep / kTemperature);
            const quint32 of = p.functionWords.languagesOf(key);
            scoreFunctionWord(p, languages, asked, of, score);
            functionOf = of & asked;
            out.keys.push_back(key);
            out.function.push_back(0); // only two languages are cut
            out.listed.push_back(0);
            out.common.push_back(false);
        } else if (cached != nullptr && cached->key == key && cached->pair == pairTag) {
            score[0] = cached->first;
            score[1] = cached->second;
            functionOf = cached->function;
            out.function.push_back(functionOf);
            out.listed.push_back(quint8(cached->listed));
            out.common.push_back(cached->common != 0);
        } else {
            for (const WordFilter* filter : filters)
                filter->prefetch(key); // the filters are large: load their blocks while the grams are scored
            p.functionWords.prefetch(key);
            if (pair != nullptr) {
                scorePairWord(*pair, padded, score);
                if (swapped)
                    std::swap(score[0], score[1]);
            } else
                scoreWord(p, languages, padded, score, values.data());
            quint32 listed = scoreListedWord(filters, key, score);
            if (listed == 0 && compounding != 0 && padded.size() - 2 >= 2 * kCompoundPartAtLeast) {
                lowerWord.clear();
                for (size_t c = at - (padded.size() - 2); c < at; ++c)
                    lowerWord.push_back(info[c].lowerLetter);
                listed = scoreCompoundWord(filters, compounding, lowerWord, score);
            }
            const bool common = commonEnglish != nullptr && listed == 3 && commonEnglish->contains(key);
            const quint32 of = p.functionWords.languagesOf(key);
            scoreFunctionWord(p, languages, asked, of, score);
            functionOf = of & asked;
            out.function.push_back(functionOf);
            out.listed.push_back(quint8(listed));
            out.common.push_back(common);
            if (cached != nullptr)
                *cached = {key, pairTag, listed, common ? 1u : 0u, of & asked, score[0], score[1]};
        }
        out.letters.push_back(double(padded.size() - 2));
        // A capitalised function word ("The" after a comma) starts a clause rather than a name.
        const bool name = twoCapitals || (capital && insideSentence && functionOf == 0);
        out.weight.push_back(name || innerCapital ? kNameWeight : 1.0);
        out.noun.push_back(nounCapitals && name && !innerCapital);
        out.joined.push_back(false);
        out.last.push_back(false);
        out.capital.push_back(capital);
        out.titled.push_back(capital && insideSentence && !twoCapitals && !innerCapital && functionOf == 0);
        out.named.push_back(twoCapitals || innerCapital);
        out.bracketed.push_back(depth > 0);
    }
    endToken();
    releaseIfLarge(info);
    releaseIfLarge(padded); // a very long word
    releaseIfLarge(lowerWord);
    if (many) {
        languages = keepLikely(p, languages, out);
        k = languages.size();
    }
    const size_t n = out.weight.size();
    for (size_t w = 0; w < n; ++w) {
        double* e = out.emission.data() + w * k;
        const double* best = std::max_element(e, e + k);
        // A German-looking capitalised word is taken as a noun; any other as a name.
        const double weight = out.noun[w] && languages[size_t(best - e)] == german ? 1.0 : out.weight[w];
        const double top = *best;
        for (size_t i = 0; i < k; ++i) {
            const double raw = std::max(e[i] - top, -kWordEvidenceCap);
            const double evidence = weight * raw;
            if (k == 2 && n <= kCutWordsAtMost) {
                out.evidence.push_back(evidence);
                out.rawEvidence.push_back(raw);
            }
            e[i] = evidence == 0 ? 1.0 : std::exp(evidence); // the best language's: most words have one
        }
    }
    return languages;
}

// Per language, the expected share of the letters of the text in it under the segment model, by forward-backward
// over the words. States: language x run length (1..kMinRun, the last meaning "at least") x whether the text has
// switched before; a text may end only in a full run unless it never switched.
// K is the number of languages when known at compile time (the common two), else 0 and `languages` holds it.
// `alternatives` is the number of languages a switch may go to: one less than the languages asked for, also where only
// some of them are scored (the others taken as unlikely throughout).
// Runs is 1 for a text of fewer than kMinRun words, else kMinRun (see letterShares below).
template <size_t K, size_t Runs>
std::vector<double> letterSharesOf(const Words& words, size_t languages, size_t alternatives)
{
    const size_t k = K > 0 ? K : languages;
    const size_t n = words.letters.size();
    constexpr bool shortText = Runs == 1; // too short for runs: any word may switch, at a price
    constexpr size_t runs = Runs;
    const double switchCost = shortText ? kShortSwitchCost : kSwitchCost;
    const size_t states = k * runs * 2;
    const auto index = [&](size_t language, size_t run, size_t switched) {
        return (switched * runs + run) * k + language;
    };
    // In a short text a capital is too weak a sign of a switch (it may be a German noun): only clause marks count.
    const std::vector<bool>& boundary = shortText ? words.clause : words.boundary;
    const double moveAtBoundary = k > 1 ? std::exp(-(switchCost - kClauseBonus)) / double(alternatives) : 0.0;
    const double moveInside = k > 1 ? std::exp(-(switchCost + kClauseBonus)) / double(alternatives) : 0.0;
    const auto moveInto = [&](size_t w) { return boundary[w] ? moveAtBoundary : moveInside; };
    // A word scales the mass by e^-kWordEvidenceCap at the least: scaling it back now and then keeps it in range.
    constexpr size_t kNormaliseEvery = 8;
    const auto normalise = [&](double* v) {
        double sum = 0;
        for (size_t i = 0; i < states; ++i)
            sum += v[i];
        if (sum > 0) {
            const double scale = 1.0 / sum;
            for (size_t i = 0; i < states; ++i)
                v[i] *= scale;
        }
    };

    // Every state of every word but the first forward and the last backward is written before it is read.
    thread_local Scratch<double> scratch;
    if (scratch.size() < 2 * n * states)
        scratch.resize(2 * n * states);
    double* const forward = scratch.data();
    double* const backward = forward + n * states;
    std::fill(forward, forward + states, 0.0);
    std::fill(backward + (n - 1) * states, backward + n * states, 0.0);
    for (size_t l = 0; l < k; ++l)
        forward[index(l, 0, 0)] = words.emission[l];
    normalise(forward);
    for (size_t w = 1; w < n; ++w) {
        const double* from = forward + (w - 1) * states;
        double* to = forward + w * states;
        const double* e = words.emission.data() + w * k;
        const double move = moveInto(w);
        double full = 0; // mass in full runs, any language: what may switch
        for (size_t l = 0; l < k; ++l)
            full += from[index(l, runs - 1, 0)] + from[index(l, runs - 1, 1)];
        for (size_t l = 0; l < k; ++l) {
            const double own = from[index(l, runs - 1, 0)] + from[index(l, runs - 1, 1)];
            const double entered = move * (full - own); // a new run of l, after a switch
            for (size_t s = 0; s < 2; ++s) {
                double stayed = from[index(l, runs - 1, s)];
                if constexpr (runs > 1)
                    stayed += from[index(l, runs - 2, s)];
                else if (s == 1)
                    stayed += entered; // a run of one word is full at once
                to[index(l, runs - 1, s)] = stayed * e[l];
                for (size_t r = runs - 1; r-- > 1;)
                    to[index(l, r, s)] = from[index(l, r - 1, s)] * e[l];
            }
            if constexpr (runs > 1) {
                to[index(l, 0, 0)] = 0;
                to[index(l, 0, 1)] = entered * e[l];
            }
        }
        if (w % kNormaliseEvery == 0)
            normalise(to);
    }

    double* last = backward + (n - 1) * states;
    for (size_t l = 0; l < k; ++l) {
        for (size_t r = 0; r < runs; ++r)
            last[index(l, r, 0)] = 1.0;
        last[index(l, runs - 1, 1)] = 1.0;
    }
    for (size_t w = n - 1; w-- > 0;) {
        const double* next = backward + (w + 1) * states;
        double* to = backward + w * states;
        const double* e = words.emission.data() + (w + 1) * k;
        const double move = moveInto(w + 1);
        double entering = 0; // into a new run of any language
        for (size_t l = 0; l < k; ++l)
            entering += next[index(l, 0, 1)] * e[l];
        for (size_t l = 0; l < k; ++l) {
            const double switchOut = move * (entering - next[index(l, 0, 1)] * e[l]);
            for (size_t s = 0; s < 2; ++s) {
                for (size_t r = 0; r + 1 < runs; ++r)
                    to[index(l, r, s)] = next[index(l, r + 1, s)] * e[l];
                const double stay = runs > 1 ? next[index(l, runs - 1, s)] : next[index(l, 0, s)];
                to[index(l, runs - 1, s)] = stay * e[l] + switchOut;
            }
        }
        if (w % kNormaliseEvery == 0)
            normalise(to);
    }

    std::vector<double> share(k, 0.0);
    std::array<double, kLanes> posterior; // the first k
    double letters = 0;
    for (size_t w = 0; w < n; ++w) {
        std::fill(posterior.begin(), posterior.begin() + k, 0.0);
        const double* f = forward + w * states;
        const double* b = backward + w * states;
        for (size_t i = 0; i < states; i += k) { // states are language-minor
            for (size_t l = 0; l < k; ++l)
                posterior[l] += f[i + l] * b[i + l];
        }
        double sum = 0;
        for (size_t l = 0; l < k; ++l)
            sum += posterior[l];
        letters += words.letters[w];
        for (size_t l = 0; l < k; ++l)
            share[l] += words.letters[w] * (sum > 0 ? posterior[l] / sum : 1.0 / double(k));
    }
    for (double& s : share)
        s /= letters;
    releaseIfLarge(scratch);
    return share;
}

template <size_t K> std::vector<double> letterShares(const Words& words, size_t languages, size_t alternatives)
{
    if (words.letters.size() < size_t(kMinRun))
        return letterSharesOf<K, 1>(words, languages, alternatives);
    return letterSharesOf<K, size_t(kMinRun)>(words, languages, alternatives);
}

// English and one other language, one cut: the best reading of the text as one language against the best as two runs,
// each side of a cut between words in its own language. Where the segment model took the shorter run for loanwords, a
// whole clause of each language can still make the text mixed: when the two runs beat one language by more than
// kCutGain nats (kCutInsideCost more for a cut where no clause or capitalised word begins), each run holds at least
// kCutRunAtLeast plain words (names, code and hyphenated tokens count for neither: they are what an English run inside
// native text is made of), and each run has a function word of its language that the other lacks or favours its
// language by kCutSideEvidence nats (an English run kCutEnglishEvidence, kCutEnglishEvidenceNordic against Danish or
// Norwegian, and only against a language with function words of its own; or any evidence for English where the English
// word list has every plain word of the run, at least kCutEnglishListedAtLeast of them alone, and kCutRunAtLeast of
// them are not capitalised inside a sentence). The
// last part of a hyphenated token that only the native list has counts as a plain word, also on code, and a plain word
// that only the native list has favours the native language by kWordMiss at least. A native run of such words may
// stand with kCutNativeRunAtLeast of them beside an English run with an English function word, or beside one that
// stands by its evidence, also with function words of both languages among them (see nativeRunBesideEnglish); such a
// short native run stands on kWordMiss, and so does a short English run beside a native one with a native function
// word (see shortEnglishRun). A capitalised word inside a sentence that only the native list has and that
// its n-grams do not make English counts as a plain native word (see nativeCapital). In an English run
// without native function words, a word in lower case of kCommonLettersAtLeast letters or more that both lists have,
// that is among English's common words and no native function word, counts kWordMiss more for English. A run that is a
// title of its own (a window's caption, a product's summary: capitalised words beside a sentence of the other language,
// see isTitle and titleCut; words in parentheses inside it are the title's; beside a language other than German, title
// case makes it English on any evidence) counts the words that are names only for
// their capitals as plain words, in full. Returns the letter share of each language, in the order of `languages`;
// none for a text of one language.
std::optional<std::array<double, 2>> cutShares(const Profiles& p, const std::vector<int>& languages, const Words& words)
{
    static const int english = p.languageIndex(QStringLiteral("en"));
    const size_t n = words.letters.size();
    if (languages.size() != 2 || (languages[0] != english && languages[1] != english) || n < 2 * kCutRunAtLeast ||
        n > kCutWordsAtMost)
        return std::nullopt;
    const quint32 bits[2] = {1u << languages[0], 1u << languages[1]};
    struct Word {
        std::array<double, 2> evidence; // none for a word that is not plain
        std::array<int, 2> own;         // 1 for a function word of the language that the other lacks
        bool plain;
        bool common; // a common English word in lower case that the native list has too, no native function word
    };
    const size_t nativeSide = languages[0] == english ? 1 : 0;
    const quint8 nativeListed = quint8(1u << nativeSide); // Words::listed of a word only the native list has
    const auto nativeOnly = [&](size_t w) {
        return words.letters[w] >= kCompoundLettersAtLeast && words.listed[w] == nativeListed;
    };
    // A capitalised word inside a sentence that only the native list has and whose letters do not favour English is a
    // native word rather than a name ("... FastDDS Fortolker for PostgreSQL", a native title after an English one).
    const auto nativeCapital = [&](size_t w) {
        const double* raw = words.rawEvidence.data() + w * 2;
        return words.titled[w] && nativeOnly(w) && raw[nativeSide] - raw[1 - nativeSide] >= kWordMiss;
    };
    std::array<Word, kCutWordsAtMost> at;
    std::array<double, 2> upside{}; // where the language beats the other: no run of it gains more
    std::array<int, 2> ownWhole{};
    double letters = 0;
    for (size_t w = 0; w < n; ++w) {
        Word& word = at[w];
        word.plain = (words.weight[w] >= 1.0 || words.noun[w]) && !words.joined[w];
        // The last part of a hyphenated token that only the native word list has is a native word on a name or code,
        // in full ("HTML-Dokumentation", "Nyquist-effekter", "Qt-5-Werkzeuge").
        const bool compound = words.joined[w] && words.last[w] && !words.named[w] &&
                              words.letters[w] >= kCompoundLettersAtLeast && words.listed[w] == nativeListed;
        word.plain = word.plain || compound;
        const bool nativeName = !word.plain && nativeCapital(w);
        word.plain = word.plain || nativeName;
        for (size_t l = 0; l < 2; ++l)
            word.evidence[l] = compound || nativeName ? words.rawEvidence[w * 2 + l]
                               : word.plain           ? words.evidence[w * 2 + l]
                                                      : 0.0;
        // A word that only the native list has favours it by kWordMiss at least, whatever its letters look like
        // ("Bibliothek").
        if (nativeOnly(w) && word.plain && word.evidence[nativeSide] - word.evidence[1 - nativeSide] < kWordMiss) {
            word.evidence[nativeSide] = 0;
            word.evidence[1 - nativeSide] = -kWordMiss;
        }
        const quint32 function = words.function[w] & (bits[0] | bits[1]);
        for (size_t l = 0; l < 2; ++l) {
            // Of more than one letter: "I" and "a" are too easily met.
            word.own[l] = words.letters[w] >= 2 && function == bits[l] ? 1 : 0;
            ownWhole[l] += word.own[l];
        }
        word.common = word.plain && words.common[w] && !words.capital[w] && words.letters[w] >= kCommonLettersAtLeast &&
                      (function & bits[nativeSide]) == 0;
        for (size_t l = 0; l < 2; ++l) {
            const double* raw = words.rawEvidence.data() + w * 2;
            upside[l] += std::max(word.evidence[l] - word.evidence[1 - l], 0.0) +
                         (word.plain || !words.titled[w] ? 0.0 : std::max(raw[l] - raw[1 - l], 0.0)) +
                         (word.common && l != nativeSide ? kWordMiss : 0.0);
        }
        letters += words.letters[w];
    }
    // Against a language without function words of its own (whose function words read as English ones), an English
    // run needs one of its own; against another, enough evidence will do.
    const bool englishByEvidence = (p.functionLists & bits[nativeSide]) != 0;
    static const quint32 nordic =
        1u << p.languageIndex(QStringLiteral("da")) | 1u << p.languageIndex(QStringLiteral("nb"));
    const double englishEvidence = (bits[nativeSide] & nordic) != 0 ? kCutEnglishEvidenceNordic : kCutEnglishEvidence;
    if ((ownWhole[1 - nativeSide] == 0 && !englishByEvidence) || std::min(upside[0], upside[1]) <= kCutGain)
        return std::nullopt; // no English run can stand, or no two runs can win
    // One run's evidence, own function words, letters and plain words; read as a title, its words that are names only
    // for their capitals count in full.
    struct Run {
        std::array<double, 2> evidence{};
        std::array<int, 2> own{};
        double letters = 0;
        size_t plain = 0;
        int common = 0;          // Word::common
        size_t from = 0, to = 0; // its words
        bool title = false;
    };
    // Whether the English list has every plain word of an English run (l), at least kCutEnglishListedAtLeast of them
    // alone, and kCutRunAtLeast of them are no capitalised nouns or names (a product's name in German reads as nouns).
    // A capitalised word that the English list lacks counts for neither: the list keeps no names ("Tagalog language
    // package for ...", where the native list has the word in lower case).
    const auto listedEnglish = [&](size_t l, const Run& run) {
        size_t lower = 0;
        int alone = 0;
        for (size_t w = run.from; w < run.to; ++w) {
            if (!at[w].plain && !(run.title && words.titled[w]))
                continue;
            const quint32 listed = words.listed[w];
            if ((listed & (1u << l)) == 0 && words.capital[w])
                continue;
            if ((listed & (1u << l)) == 0)
                return false;
            const bool lowerCase = words.weight[w] >= 1.0;
            lower += lowerCase ? 1 : 0;
            alone += lowerCase && listed == (1u << l) ? 1 : 0;
        }
        return lower >= kCutRunAtLeast && alone >= kCutEnglishListedAtLeast;
    };
    // Whether an English run is a title in title case, which only English writes (German capitalises its nouns).
    static const int german = p.languageIndex(QStringLiteral("de"));
    const auto titleCase = [&](const Run& run) { return run.title && languages[nativeSide] != german; };
    // Whether a run of language l, with `ownWords` of its own function words and `advantage` nats for it, may stand. An
    // English run of words that the native list mostly shares ("Test data for server plugin") may stand by the lists,
    // and a title in title case ("Virtual Destination Port Filter") by any evidence for English.
    const auto stands = [&](size_t l, int ownWords, double advantage, const Run& run) {
        if (ownWords > 0)
            return true;
        if (languages[l] != english)
            return advantage >= kCutSideEvidence;
        return (englishByEvidence && advantage >= englishEvidence) ||
               (advantage > 0 && (titleCase(run) || listedEnglish(l, run)));
    };
    // Whether a native run of fewer than kCutRunAtLeast plain words may stand beside an English one: every plain word
    // of it only the native list has, and the English run, not it, has an English function word of its own (a
    // native compound or two among names and code: "Bibliothek GDK-PixBuf - Regressionstests"). See also
    // nativeRunBesideEnglish.
    const auto shortNativeRun = [&](const Run& run, const Run& other, size_t l) {
        if (l != nativeSide || other.own[1 - l] == 0 || run.own[1 - l] > 0)
            return false;
        for (size_t w = run.from; w < run.to; ++w) {
            if (at[w].plain && !nativeOnly(w))
                return false;
        }
        return true;
    };
    // Also where the English run has no English function word of its own but stands by its evidence (`englishFor`
    // nats, see stands), and where the native run's plain words also hold function words of both languages of two
    // letters or more beside one that only the native list has, in lower case and of kShortRunLettersAtLeast letters
    // or more (shorter ones are often names: "for perl"): "Kastencore-bibliotek for Okteta", "Cpphs-library for
    // Haskell - dokumentation" beside an English summary.
    const auto nativeRunBesideEnglish = [&](const Run& run, const Run& other, size_t l, double englishFor) {
        if (l != nativeSide || run.own[1 - l] > 0 ||
            (other.own[1 - l] == 0 && !(englishByEvidence && englishFor >= englishEvidence)))
            return false;
        const quint32 both = bits[0] | bits[1];
        int native = 0, shared = 0;
        bool longNative = false;
        for (size_t w = run.from; w < run.to; ++w) {
            if (!at[w].plain)
                continue;
            if (nativeOnly(w)) {
                ++native;
                longNative = longNative || (!words.capital[w] && words.letters[w] >= kShortRunLettersAtLeast);
            } else if (words.letters[w] >= 2 && (words.function[w] & both) == both)
                ++shared;
            else
                return false;
        }
        return native > 0 && (shared == 0 || longNative);
    };
    // Whether an English run of fewer than kCutRunAtLeast plain words may stand beside a native one with a native
    // function word of its own: one of its words only the English list has, of kShortRunLettersAtLeast letters or
    // more, in lower case or opening a clause, the others function words of both languages of two letters or more
    // ("... ikke duplikater. Documentation for liblog4j1.2-java").
    const auto shortEnglishRun = [&](const Run& run, const Run& other, size_t l) {
        if (l == nativeSide || run.own[nativeSide] > 0 || other.own[nativeSide] == 0)
            return false;
        const quint32 both = bits[0] | bits[1];
        const quint8 englishListed = quint8(1u << l);
        bool longEnglish = false;
        for (size_t w = run.from; w < run.to; ++w) {
            if (!at[w].plain)
                continue;
            if (words.listed[w] == englishListed && (!words.capital[w] || words.clause[w]) &&
                words.letters[w] >= kShortRunLettersAtLeast)
                longEnglish = true;
            else if (words.letters[w] < 2 || (words.function[w] & both) != both)
                return false;
        }
        return longEnglish;
    };
    // The evidence a run of language l gains from its common English words: in an English run without native function
    // words, each counts as one the native list lacks (shared by both lists, "development" and "files" are far more
    // frequent in English).
    const auto common = [&](const Run& run, size_t l) {
        return l != nativeSide && run.own[nativeSide] == 0 ? kWordMiss * run.common : 0.0;
    };
    const auto runOf = [&](size_t from, size_t to, bool title) {
        Run run;
        for (size_t w = from; w < to; ++w) {
            const bool titled = title && !at[w].plain && words.titled[w];
            for (size_t l = 0; l < 2; ++l) {
                run.evidence[l] += titled ? words.rawEvidence[w * 2 + l] : at[w].evidence[l];
                run.own[l] += at[w].own[l];
            }
            run.letters += words.letters[w];
            run.plain += at[w].plain || titled ? 1 : 0;
            run.common += at[w].common ? 1 : 0;
        }
        run.from = from;
        run.to = to;
        run.title = title;
        return run;
    };
    // A title: capitalised words (at least kTitleWordsAtLeast of three letters or more that are plain or names only for
    // their capitals), with names, code, hyphenated tokens and short function words between them.
    const quint32 englishBit = 1u << english;
    const auto isTitle = [&](size_t from, size_t to, size_t atLeast, bool between) {
        size_t titleWords = 0;
        for (size_t w = from; w < to; ++w) {
            if (w > from && words.bracketed[w])
                continue; // "(epub)" after a title is the title's
            if (w > from && words.clause[w])
                return false; // a clause mark inside
            if (words.capital[w]) {
                titleWords += words.letters[w] >= 3 && (at[w].plain || words.titled[w]) ? 1 : 0;
                continue;
            }
            const bool small =
                between && w > from && w + 1 < to && (words.function[w] & englishBit) != 0 && words.letters[w] <= 3;
            if (!words.joined[w] && words.weight[w] >= 1.0 && !small)
                return false;
        }
        return titleWords >= atLeast;
    };
    double best = -std::numeric_limits<double>::infinity();
    std::optional<std::array<double, 2>> share;
    for (size_t cut = 1; cut < n; ++cut) {
        const double cost = words.boundary[cut] ? 0.0 : kCutInsideCost;
        // A title may be one side of the cut where the other begins with a capital or a clause, and the word before
        // the cut ends no sentence in the middle (a function word: "the Secure File Transfer Client").
        const bool titleCut = words.boundary[cut] && words.function[cut - 1] == 0;
        // A title after a sentence without a mark between may be the sentence's own last words ("... supports Python
        // Language Server"): only a longer one of capitalised words alone is taken for a title of its own there. After
        // a mark, the word before may be a capitalised one of the sentence ("... for Linux. Virtual Port Filter").
        const bool titles[2] = {titleCut && words.capital[cut] && (at[cut].plain || words.titled[cut]) &&
                                    isTitle(0, cut, kTitleWordsAtLeast, true),
                                titleCut && (!words.capital[cut - 1] || words.clause[cut]) &&
                                    (words.clause[cut] ? isTitle(cut, n, kTitleWordsAtLeast, true)
                                                       : isTitle(cut, n, kTitleWordsAtLeast + 1, false))};
        for (int reading = 0; reading < 4; ++reading) {
            const bool headTitle = (reading & 1) != 0, tailTitle = (reading & 2) != 0;
            if ((headTitle && !titles[0]) || (tailTitle && !titles[1]))
                continue;
            const Run head = runOf(0, cut, headTitle), tail = runOf(cut, n, tailTitle);
            if (std::min(head.plain, tail.plain) < kCutNativeRunAtLeast ||
                std::max(head.plain, tail.plain) < kCutRunAtLeast)
                continue;
            const double one = std::max(head.evidence[0] + tail.evidence[0], head.evidence[1] + tail.evidence[1]);
            for (size_t first = 0; first < 2; ++first) { // the language before the cut
                const size_t second = 1 - first;
                // After a title, the sentence of the other language opens with a word that is not the title's own: a
                // function word of that language alone, one that its n-grams favour by kWordMiss, or one that only its
                // word list has ("Service" may still be the title's).
                const double* opening = words.rawEvidence.data() + cut * 2;
                if (headTitle && at[cut].own[second] == 0 && opening[second] - opening[first] < kWordMiss &&
                    words.listed[cut] != (1u << second))
                    continue;
                const double headIn = head.evidence[first] + common(head, first);
                const double tailIn = tail.evidence[second] + common(tail, second);
                const double two = headIn + tailIn - cost;
                const double headFor = headIn - head.evidence[second], tailFor = tailIn - tail.evidence[first];
                // A short run stands on the evidence of one word that only its language's list has.
                bool headStands = false, tailStands = false;
                if (head.plain < kCutRunAtLeast || tail.plain < kCutRunAtLeast) {
                    const bool headShort = head.plain < kCutRunAtLeast;
                    const Run& run = headShort ? head : tail;
                    const Run& other = headShort ? tail : head;
                    const size_t l = headShort ? first : second;
                    if (!shortNativeRun(run, other, l) &&
                        !nativeRunBesideEnglish(run, other, l, headShort ? tailFor : headFor) &&
                        !shortEnglishRun(run, other, l))
                        continue;
                    (headShort ? headStands : tailStands) = (headShort ? headFor : tailFor) >= kWordMiss;
                }
                if (two <= best || two <= one + kCutGain ||
                    !(headStands || stands(first, head.own[first], headFor, head)) ||
                    !(tailStands || stands(second, tail.own[second], tailFor, tail)))
                    continue;
                best = two;
                share.emplace();
                (*share)[first] = head.letters / letters;
                (*share)[second] = 1.0 - (*share)[first];
            }
        }
    }
    return share;
}

QList<LanguageHypothesis> NgramRecognizer::hypotheses(QStringView text, const QStringList& constraints,
                                                      int maximum) const
{
    const Profiles& p = profiles();
    std::vector<int> languages;
    for (const QString& code : constraints) {
        const int index = p.languageIndexOf(code);
        if (index >= 0 && std::find(languages.begin(), languages.end(), index) == languages.end())
            languages.push_back(index);
    }
    if (maximum <= 0 || languages.empty())
        return {};
    const size_t k = languages.size();

    // Text below U+0300 is already in NFC and needs no copy to decode.
    const bool simple = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x300; });
    thread_local ScratchText scalars; // kept between calls
    if (simple) {
        scalars.resize(size_t(text.size()));
        std::transform(text.begin(), text.end(), scalars.begin(), [](QChar c) { return char32_t(c.unicode()); });
    } else {
        // In pieces that end before a blank (nothing composes with a blank or across it), so that a long text
        // needs no copy of its whole length.
        scalars.clear();
        for (qsizetype from = 0; from < text.size();) {
            qsizetype to = std::min(text.size(), from + 4096);
            while (to < text.size() && text[to] != u' ')
                ++to;
            const QString normal = text.sliced(from, to - from).toString().normalized(QString::NormalizationForm_C);
            for (qsizetype i = 0; i < normal.size(); ++i) { // an unpaired surrogate reads as U+FFFD, as in toUcs4()
                const QChar c = normal[i];
                if (c.isHighSurrogate() && i + 1 < normal.size() && normal[i + 1].isLowSurrogate())
                    scalars.push_back(QChar::surrogateToUcs4(c, normal[++i]));
                else
                    scalars.push_back(c.isSurrogate() ? char32_t(QChar::ReplacementCharacter) : char32_t(c.unicode()));
            }
            from = to;
        }
    }
    thread_local Words words; // scratch, kept between calls
    struct Release {
        ~Release()
        {
            releaseIfLarge(scalars);
            releaseIfLarge(words.letters);
            releaseIfLarge(words.weight);
            releaseIfLarge(words.emission);
            releaseIfLarge(words.evidence);
            releaseIfLarge(words.function);
            releaseIfLarge(words.listed);
            releaseIfLarge(words.common);
            releaseIfLarge(words.keys);
            releaseIfLarge(words.boundary);
            releaseIfLarge(words.clause);
            releaseIfLarge(words.noun);
            releaseIfLarge(words.joined);
            releaseIfLarge(words.last);
            releaseIfLarge(words.capital);
            releaseIfLarge(words.titled);
            releaseIfLarge(words.named);
            releaseIfLarge(words.bracketed);
            releaseIfLarge(words.rawEvidence);
        }
    } release;
    const std::vector<int> scored = scoreWords(p, languages, scalars, words);
    if (words.letters.empty())
        return {};
    std::vector<double> scoredShare;
    switch (scored.size()) {
    case 1:
        scoredShare = {1.0};
        break;
    case 2:
        scoredShare = letterShares<2>(words, 2, k - 1);
        break;
    case 3:
        scoredShare = letterShares<3>(words, 3, k - 1);
        break;
    case 4:
        scoredShare = letterShares<4>(words, 4, k - 1);
        break;
    default:
        scoredShare = letterShares<0>(words, scored.size(), k - 1);
    }
    std::vector<double> share(k, 0.0); // a language left out has none
    for (size_t i = 0, j = 0; i < k && j < scored.size(); ++i) {
        if (languages[i] == scored[j])
            share[i] = scoredShare[j++];
    }

    // Where the segment model left a language little more than noise, one cut may still find a clause of each.
    const std::optional<std::array<double, 2>> cut =
        k == 2 && std::min(share[0], share[1]) <= kCutShareAtMost ? cutShares(p, scored, words) : std::nullopt;
    double total = 1;
    if (cut) {
        share = {(*cut)[0], (*cut)[1]}; // two clauses: no noise to take out
    } else {
        std::array<double, kLanes> stretched;
        total = 0;
        for (size_t i = 0; i < k; ++i) {
            stretched[i] = std::clamp((share[i] - kStretch) / (1.0 - 2.0 * kStretch), 0.0, 1.0);
            total += stretched[i];
        }
        if (total > 0) // else no language holds more than kStretch of the text: keep the shares as they are
            std::copy(stretched.begin(), stretched.begin() + qsizetype(k), share.begin());
        else
            total = 1;
    }
    QList<LanguageHypothesis> out;
    out.reserve(qsizetype(k));
    for (size_t i = 0; i < k; ++i) {
        // Most probable first, equals in the order asked: an insertion sort, which needs no buffer.
        const LanguageHypothesis h{p.codes[languages[i]], share[i] / total};
        qsizetype at = out.size();
        while (at > 0 && out[at - 1].probability < h.probability)
            --at;
        out.insert(at, h);
    }
    if (out.size() > maximum)
        out.resize(maximum);
    return out;
}

} // namespace

const LanguageRecognizer& ngramLanguageRecognizer()
{
    static const NgramRecognizer recognizer;
    return recognizer;
}

} // namespace vantrop::platform
