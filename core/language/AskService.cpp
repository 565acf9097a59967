/*
 * Fetches the answer to a question in two parts, "best" and "more", and merges their ways of
 * saying something into one list. best() and more() build a cache key and a request body from the
 * same text and context, then leave the request and the caching to cachedAction(), giving it a
 * function that turns the reply into the result type. Each part has its own cache. mergedWays()
 * works on the finished results alone and drops ways whose wording nearly repeats one already
 * kept, judged by the word sets of wordSet().
 */
#include "core/language/AskService.h"

#include "core/foundation/Async.h"
#include "core/foundation/TextHelpers.h"
#include "core/language/ServiceText.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vantrop {

namespace {

const QString path = QStringLiteral("/ai/ask");

// The reply members; every one optional.
struct WayData {
    std::optional<QString> english, tag, note;
};
struct BestData {
    std::optional<bool> offTopic;
    std::optional<QString> kind, answer;
    std::optional<WayData> way;
};
struct TermData {
    std::optional<QString> english, meaning;
};
struct MoreData {
    std::optional<QList<WayData>> ways;
    std::optional<QList<TermData>> terms;
    std::optional<QString> tip, detail;
};

void decodeFields(const JSONFieldReader& reader, WayData& data)
{
    reader.optional("english", data.english);
    reader.optional("tag", data.tag);
    reader.optional("note", data.note);
}

void decodeFields(const JSONFieldReader& reader, BestData& data)
{
    reader.optional("offTopic", data.offTopic);
    reader.optional("kind", data.kind);
    reader.optional("answer", data.answer);
    reader.optional("way", data.way);
}

void decodeFields(const JSONFieldReader& reader, TermData& data)
{
    reader.optional("english", data.english);
    reader.optional("meaning", data.meaning);
}

void decodeFields(const JSONFieldReader& reader, MoreData& data)
{
    reader.optional("ways", data.ways);
    reader.optional("terms", data.terms);
    reader.optional("tip", data.tip);
    reader.optional("detail", data.detail);
}

// A way without English text is no way at all and gives none; an empty tag or note is accepted.
std::optional<AskWay> wayOf(const WayData& data)
{
    QString english = trimmedOrEmpty(data.english);
    if (english.isEmpty())
        return std::nullopt;
    return AskWay{std::move(english), trimmedOrEmpty(data.tag), trimmedOrEmpty(data.note)};
}

} // namespace

// Both parts of a question have the same key, so they need separate caches; each may hold up to
// capacity entries.
AskService::AskService(ApiClient& api, int capacity)
    : m_api(api), m_bestCache(LRU<AskBest>(capacity)), m_moreCache(LRU<AskMore>(capacity))
{}

// The key is built from the uncut text, while requestBody() cuts: two texts that differ just
// beyond the limit are still cached apart. Without a context the key ends at the bar.
QString AskService::cacheKey(const QString& text, const std::optional<QString>& context)
{
    return joinedWords(text) + u'|' + (context ? joinedWords(*context) : QString());
}

JSONValue AskService::requestBody(const QString& text, const std::optional<QString>& context, const QString& part)
{
    // The cut comes after the words are joined, so the limit applies to the joined text.
    JSONObject body{{QStringLiteral("text"), cutUTF16(joinedWords(text), maxTextLength)},
                    {QStringLiteral("part"), part}};
    // A blank context leaves the member out instead of sending an empty one.
    if (context && isNotBlank(*context))
        body.setValue(cutUTF16(joinedWords(*context), maxContextLength), QStringLiteral("context"));
    return body;
}

QCoro::Task<AskBest> AskService::best(QString text, std::optional<AskContext> context, std::optional<QString> action,
                                      std::stop_token stop)
{
    // Of the context, just its text counts for the key and the body.
    const std::optional<QString> about = context ? std::optional(context->text) : std::nullopt;
    QString key = cacheKey(text, about);
    JSONValue body = requestBody(text, about, QStringLiteral("best"));
    auto convert = [](const BestData& data) {
        return AskBest{
            data.offTopic.value_or(false),
            trimmedOrEmpty(data.kind),
            trimmedOrEmpty(data.answer),
            data.way ? wayOf(*data.way) : std::nullopt,
        };
    };
    // Not a coroutine itself: the key and body are built at once, and the task of cachedAction()
    // is returned with them moved in.
    return cachedAction<BestData, AskBest>(m_api, m_bestCache, std::move(key), path, std::move(body), std::move(action),
                                           std::move(stop), convert, keepAlways);
}

QCoro::Task<AskMore> AskService::more(QString text, std::optional<AskContext> context, std::optional<QString> action,
                                      std::stop_token stop)
{
    const std::optional<QString> about = context ? std::optional(context->text) : std::nullopt;
    QString key = cacheKey(text, about);
    JSONValue body = requestBody(text, about, QStringLiteral("more"));
    auto convert = [](const MoreData& data) {
        AskMore result;
        // An absent list is read as an empty one, and items without English text are left out.
        for (const WayData& item : data.ways.value_or(QList<WayData>{})) {
            if (std::optional<AskWay> way = wayOf(item))
                result.ways.append(std::move(*way));
        }
        for (const TermData& item : data.terms.value_or(QList<TermData>{})) {
            QString english = trimmedOrEmpty(item.english);
            if (!english.isEmpty())
                result.terms.append({std::move(english), trimmedOrEmpty(item.meaning)});
        }
        result.tip = trimmedOrEmpty(data.tip);
        result.detail = trimmedOrEmpty(data.detail);
        return result;
    };
    // The keep rule fails for a reply without ways, terms and detail, even when it has a tip.
    auto keep = [](const AskMore& more) {
        return !more.ways.isEmpty() || !more.terms.isEmpty() || !more.detail.isEmpty();
    };
    return cachedAction<MoreData, AskMore>(m_api, m_moreCache, std::move(key), path, std::move(body), std::move(action),
                                           std::move(stop), convert, keep);
}

void AskService::clearCaches()
{
    Q_ASSERT(isMainThread());
    m_bestCache.clear();
    m_moreCache.clear();
}

// Splits text into its distinct lower-case words of a-z, 0-9 and apostrophes; any other character
// ends a word. "Don’t worry, be OK!" gives don't, worry, be and ok. Text wholly in another script
// gives an empty set.
QSet<QString> AskService::wordSet(const QString& text)
{
    QString lower = text.toLower();
    // Typographic single quotes become plain apostrophes, so both spellings of "don't" are one
    // word.
    lower.replace(QChar(0x2019), u'\'').replace(QChar(0x2018), u'\'');
    QSet<QString> words;
    QString word;
    for (const QChar c : std::as_const(lower)) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'\'') {
            word.append(c);
        } else if (!word.isEmpty()) {
            words.insert(word);
            word.clear();
        }
    }
    // A word that runs to the end of the text has no separator after it to store it.
    if (!word.isEmpty())
        words.insert(word);
    return words;
}

bool AskService::isNearDuplicate(const QString& a, const QString& b)
{
    const QSet<QString> wordsA = wordSet(a);
    const QSet<QString> wordsB = wordSet(b);
    if (wordsA.isEmpty() || wordsB.isEmpty())
        return false;
    qsizetype differing = 0;
    for (const QString& w : wordsB)
        differing += wordsA.contains(w) ? 0 : 1;
    for (const QString& w : wordsA)
        differing += wordsB.contains(w) ? 0 : 1;
    return differing < 2;
}

// Goes through the best way and then the further ones in order, and keeps a way unless it nearly
// repeats a kept one by the rule of isNearDuplicate(). Dropped ways are not compared against: of
// "a b", "a b c" and "a b c d" the second goes, but the third stays, as it differs from the first
// by two words.
QList<AskWay> AskService::mergedWays(const std::optional<AskBest>& best, const std::optional<AskMore>& more)
{
    // Two non-empty word sets are near duplicates when they are equal or one is the other plus one word. A set is
    // looked up by the sum of its words' hashes, so the hash of a set with one word less costs one subtraction: each
    // kept way leaves its own hash and one per word (by position in `sets`), and each candidate costs as many
    // lookups as it has words. Every hit is confirmed on the sets themselves, which hash collisions cannot fool.
    struct LessOne {
        std::size_t kept;
        const QString* dropped; // the word of the kept set that the hash leaves out
    };
    std::vector<const AskWay*> ways;
    if (best && best->way)
        ways.push_back(&*best->way);
    if (more) {
        for (const AskWay& way : more->ways)
            ways.push_back(&way);
    }
    // Filled completely before the main loop and unchanged after it: the maps and hashes point at
    // words inside these sets.
    std::vector<QSet<QString>> sets;
    sets.reserve(ways.size());
    std::size_t totalWords = 0;
    for (const AskWay* way : ways) {
        sets.push_back(wordSet(way->english));
        totalWords += std::size_t(sets.back().size());
    }

    const size_t seed = QHashSeed::globalSeed();
    const auto hashOf = [seed](const QString& word) { return qHash(word, seed); };
    std::unordered_multimap<std::size_t, std::size_t> bySet; // the hash of a kept set
    std::unordered_multimap<std::size_t, LessOne> byLessOne; // the hash of a kept set with one word less
    bySet.reserve(ways.size());
    byLessOne.reserve(totalWords);
    QList<AskWay> result;

    // Whether `larger` is `smaller` plus the one word `extra`.
    const auto isOneMore = [](const QSet<QString>& larger, const QSet<QString>& smaller, const QString& extra) {
        // The sizes differ by one and just the larger set holds the extra word, so finding each
        // word of the smaller set in the larger proves that nothing else differs.
        if (larger.size() != smaller.size() + 1 || smaller.contains(extra) || !larger.contains(extra))
            return false;
        return std::all_of(smaller.cbegin(), smaller.cend(), [&](const QString& w) { return larger.contains(w); });
    };
    std::vector<std::pair<std::size_t, const QString*>> hashes;
    for (std::size_t position = 0; position < ways.size(); ++position) {
        const QSet<QString>& words = sets[position];
        // Without words there is nothing to compare, so the way is kept and stays out of the maps.
        // Entered as an empty set, it would count as one word less than any one-word way.
        if (words.isEmpty()) {
            result.append(*ways[position]);
            continue;
        }
        hashes.clear();
        std::size_t total = 0;
        for (const QString& w : words) {
            hashes.emplace_back(hashOf(w), &w);
            // A sum does not depend on the iteration order of the set, so equal sets give equal
            // totals. Overflow wraps, and the later subtraction undoes it exactly.
            total += hashes.back().first;
        }
        const bool keptFirst = position == 0 && best && best->way; // the best way is kept whatever follows
        const auto duplicate = [&] {
            // First case: a kept way has the same words.
            for (auto [it, last] = bySet.equal_range(total); it != last; ++it) {
                if (sets[it->second] == words)
                    return true;
            }
            // Second case: a kept way has one word more. If its hashes are 5, 3, 4 and 9, it left
            // 21 - 4 = 17 here, which is the total of a candidate with 5, 3 and 9.
            for (auto [it, last] = byLessOne.equal_range(total); it != last; ++it) {
                if (isOneMore(sets[it->second.kept], words, *it->second.dropped))
                    return true;
            }
            // Third case: a kept way has one word less. A candidate with 5, 3, 4 and 9 totals 21,
            // and taking off the 4 finds the kept set with total 17.
            for (const auto& [hash, w] : hashes) {
                for (auto [it, last] = bySet.equal_range(total - hash); it != last; ++it) {
                    if (isOneMore(words, sets[it->second], *w))
                        return true;
                }
            }
            return false;
        };
        if (!keptFirst && duplicate())
            continue;
        // Reached by kept ways alone, so a dropped way cannot cause a later one to be dropped.
        bySet.emplace(total, position);
        for (const auto& [hash, w] : hashes)
            byLessOne.emplace(total - hash, LessOne{position, w});
        result.append(*ways[position]);
    }
    return result;
}

} // namespace vantrop
