#include "core/language/AskService.h"

#include "core/foundation/Async.h"
#include "core/foundation/TextHelpers.h"
#include "core/language/ServiceText.h"

#include <QHash>

#include <algorithm>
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

std::optional<AskWay> wayOf(const WayData& data)
{
    QString english = trimmedOrEmpty(data.english);
    if (english.isEmpty())
        return std::nullopt;
    return AskWay{std::move(english), trimmedOrEmpty(data.tag), trimmedOrEmpty(data.note)};
}

} // namespace

AskService::AskService(ApiClient& api, int capacity)
    : m_api(api), m_bestCache(LRU<AskBest>(capacity)), m_moreCache(LRU<AskMore>(capacity))
{}

QString AskService::cacheKey(const QString& text, const std::optional<QString>& context)
{
    return joinedWords(text) + u'|' + (context ? joinedWords(*context) : QString());
}

JSONValue AskService::requestBody(const QString& text, const std::optional<QString>& context, const QString& part)
{
    JSONObject body{{QStringLiteral("text"), cutUTF16(joinedWords(text), maxTextLength)},
                    {QStringLiteral("part"), part}};
    if (context && isNotBlank(*context))
        body.setValue(cutUTF16(joinedWords(*context), maxContextLength), QStringLiteral("context"));
    return body;
}

QCoro::Task<AskBest> AskService::best(QString text, std::optional<AskContext> context, std::optional<QString> action,
                                      std::stop_token stop)
{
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

QSet<QString> AskService::wordSet(const QString& text)
{
    QString lower = text.toLower();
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

QList<AskWay> AskService::mergedWays(const std::optional<AskBest>& best, const std::optional<AskMore>& more)
{
    // Two non-empty word sets are near duplicates when they are equal or one is the other plus one word. A set is
    // looked up by the sum of its words' hashes, so the hash of a set with one word less costs one subtraction: each
    // kept way leaves its own hash and one per word, and each candidate costs as many lookups as it has words. Every
    // hit is confirmed on the sets themselves, which hash collisions cannot fool.
    struct LessOne {
        qsizetype kept;
        QString dropped; // the word of the kept set that the hash leaves out
    };
    const size_t seed = QHashSeed::globalSeed();
    const auto hashOf = [seed](const QString& word) { return qHash(word, seed); };
    std::vector<QSet<QString>> kept;       // the word sets of the kept ways
    QMultiHash<size_t, qsizetype> bySet;   // the hash of a kept set
    QMultiHash<size_t, LessOne> byLessOne; // the hash of a kept set with one word less
    QList<AskWay> result;

    // Whether `larger` is `smaller` plus the one word `extra`.
    const auto isOneMore = [](const QSet<QString>& larger, const QSet<QString>& smaller, const QString& extra) {
        if (larger.size() != smaller.size() + 1 || smaller.contains(extra) || !larger.contains(extra))
            return false;
        return std::all_of(smaller.cbegin(), smaller.cend(), [&](const QString& w) { return larger.contains(w); });
    };
    const auto consider = [&](const AskWay& way, bool alwaysKeep) {
        QSet<QString> words = wordSet(way.english);
        if (words.isEmpty()) {
            result.append(way);
            return;
        }
        std::vector<std::pair<size_t, const QString*>> hashes;
        hashes.reserve(size_t(words.size()));
        size_t total = 0;
        for (const QString& w : std::as_const(words)) {
            hashes.emplace_back(hashOf(w), &w);
            total += hashes.back().first;
        }
        if (!alwaysKeep) {
            for (auto it = bySet.constFind(total); it != bySet.cend() && it.key() == total; ++it) {
                if (kept[size_t(*it)] == words)
                    return;
            }
            for (auto it = byLessOne.constFind(total); it != byLessOne.cend() && it.key() == total; ++it) {
                if (isOneMore(kept[size_t(it->kept)], words, it->dropped))
                    return;
            }
            for (const auto& [hash, w] : hashes) {
                const size_t less = total - hash;
                for (auto it = bySet.constFind(less); it != bySet.cend() && it.key() == less; ++it) {
                    if (isOneMore(words, kept[size_t(*it)], *w))
                        return;
                }
            }
        }
        const qsizetype index = qsizetype(kept.size());
        bySet.insert(total, index);
        for (const auto& [hash, w] : hashes)
            byLessOne.insert(total - hash, LessOne{index, *w});
        kept.push_back(std::move(words));
        result.append(way);
    };

    if (best && best->way)
        consider(*best->way, true);
    if (!more)
        return result;
    for (const AskWay& way : more->ways)
        consider(way, false);
    return result;
}

} // namespace vantrop
