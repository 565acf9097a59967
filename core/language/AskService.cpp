#include "core/language/AskService.h"

#include "core/foundation/Async.h"
#include "core/foundation/TextHelpers.h"
#include "core/language/ServiceText.h"

#include <algorithm>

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
    // Two non-empty word sets are near duplicates when they are equal or one is the other plus one word. Each kept
    // way leaves its own key and the keys of its sets with one word less, so each candidate costs as many lookups
    // as it has words.
    const auto key = [](QStringList words) {
        words.sort();
        return words.join(u' ');
    };
    QSet<QString> keptSets;    // the word sets of the kept ways
    QSet<QString> keptSubsets; // those sets with one word less
    QList<AskWay> result;
    const auto isDuplicate = [&](const QStringList& words) {
        if (words.isEmpty())
            return false;
        if (keptSets.contains(key(words)) || keptSubsets.contains(key(words)))
            return true;
        for (qsizetype i = 0; i < words.size() && words.size() > 1; ++i) {
            QStringList fewer = words;
            fewer.removeAt(i);
            if (keptSets.contains(key(fewer)))
                return true;
        }
        return false;
    };
    const auto keep = [&](const AskWay& way, const QStringList& words) {
        result.append(way);
        if (words.isEmpty())
            return;
        keptSets.insert(key(words));
        for (qsizetype i = 0; i < words.size() && words.size() > 1; ++i) {
            QStringList fewer = words;
            fewer.removeAt(i);
            keptSubsets.insert(key(fewer));
        }
    };

    if (best && best->way)
        keep(*best->way, wordSet(best->way->english).values());
    if (!more)
        return result;
    for (const AskWay& way : more->ways) {
        const QStringList words = wordSet(way.english).values();
        if (!isDuplicate(words))
            keep(way, words);
    }
    return result;
}

} // namespace vantrop
