/*
 * Fetches English phrasings of a short text in two independent parts, each with its own cache.
 * Both calls build a cache key and a request body, then leave the lookup, the sending and the
 * storing to cachedAction. The lambdas they pass turn the loosely filled reply into a clean result
 * and decide whether it is worth keeping. accepts() is a separate check that best() and more() do
 * not make themselves, so callers run it first.
 */
#include "core/language/ExpressService.h"

#include "core/api/ApiError.h"
#include "core/foundation/Async.h"
#include "core/foundation/L.h"
#include "core/foundation/TextHelpers.h"
#include "core/language/ServiceText.h"
#include "core/language/TermTypes.h"

namespace vantrop {

namespace {

const QString path = QStringLiteral("/ai/express");

// The reply members; every one optional.
struct BestData {
    std::optional<QString> language, ask, best, note, termType;
};
struct AlternativeData {
    std::optional<QString> english, tag;
};
struct TermData {
    std::optional<QString> english, chinese;
};
struct MoreData {
    std::optional<QList<AlternativeData>> alternatives;
    std::optional<QList<TermData>> terms;
    std::optional<QString> tip;
};

void decodeFields(const JSONFieldReader& reader, BestData& data)
{
    reader.optional("language", data.language);
    reader.optional("ask", data.ask);
    reader.optional("best", data.best);
    reader.optional("note", data.note);
    reader.optional("termType", data.termType);
}

void decodeFields(const JSONFieldReader& reader, AlternativeData& data)
{
    reader.optional("english", data.english);
    reader.optional("tag", data.tag);
}

void decodeFields(const JSONFieldReader& reader, TermData& data)
{
    reader.optional("english", data.english);
    reader.optional("chinese", data.chinese);
}

void decodeFields(const JSONFieldReader& reader, MoreData& data)
{
    reader.optional("alternatives", data.alternatives);
    reader.optional("terms", data.terms);
    reader.optional("tip", data.tip);
}

// Marks that split a text into sentences for accepts(). Semicolons count here but not in
// isEndMark().
bool isSentenceMark(QChar c)
{
    switch (c.unicode()) {
    case 0x3002: // 。
    case 0xFF01: // ！
    case 0xFF1F: // ？
    case u'!':
    case u'?':
    case u'.':
    case 0xFF1B: // ；
    case u';':
        return true;
    default:
        return false;
    }
}

// Marks that cacheKey() strips from the end. Semicolons are left out, so "hello;" and "hello" have
// different keys.
bool isEndMark(QChar c)
{
    switch (c.unicode()) {
    case u'.':
    case u'!':
    case u'?':
    case 0x3002:
    case 0xFF01:
    case 0xFF1F:
        return true;
    default:
        return false;
    }
}

// The text sent keeps its end marks and inner white space, although the cache key drops them.
// "Hello" and "Hello!" therefore share one entry, filled by whichever was asked first.
JSONValue requestBody(const QString& text, const char* part)
{
    return JSONValue::object(
        {{QStringLiteral("text"), trimmed(text)}, {QStringLiteral("part"), QString::fromLatin1(part)}});
}

} // namespace

ExpressService::ExpressService(ApiClient& api, int capacity)
    : m_api(api), m_bestCache(LRU<ExpressBest>(capacity)), m_moreCache(LRU<ExpressMore>(capacity))
{}

bool ExpressService::accepts(const QString& text)
{
    const QString t = trimmed(text);
    // The length is measured after trimming, so surrounding white space does not use up the limit.
    if (t.isEmpty() || graphemeCount(t) > maxLength)
        return false;
    int sentences = 0;
    qsizetype start = 0;
    // Runs one step past the end so that a last sentence without a mark is counted too: "Hi. Bye"
    // gives two.
    for (qsizetype i = 0; i <= t.size(); ++i) {
        if (i < t.size() && !isSentenceMark(t[i]))
            continue;
        // Blank pieces between marks do not count, so "Wait..." is one sentence. A decimal point
        // does split: "1.5 kg" counts as two.
        if (isNotBlank(QStringView(t).sliced(start, i - start)))
            ++sentences;
        start = i + 1;
    }
    return sentences < 3;
}

QString ExpressService::cacheKey(const QString& text)
{
    QString key = joinedWords(text);
    // Removes a whole run of marks, so "Really?!" becomes "Really".
    while (!key.isEmpty() && isEndMark(key.back()))
        key.chop(1);
    return key;
}

QCoro::Task<ExpressBest> ExpressService::best(QString text, std::optional<QString> action, std::stop_token stop)
{
    QString key = cacheKey(text);
    JSONValue body = requestBody(text, "best");
    // Runs before the answer is stored, so a throw here leaves the cache untouched and the next
    // call asks the server again.
    auto convert = [](const BestData& data) {
        // A missing or blank language becomes "und"; the other texts fall back to empty.
        ExpressBest result{
            data.language && isNotBlank(*data.language) ? *data.language : QStringLiteral("und"),
            trimmedOrEmpty(data.ask),
            trimmedOrEmpty(data.best),
            trimmedOrEmpty(data.note),
            TermTypes::canonical(data.termType),
        };
        // The other fields may be empty, but a result without a best phrasing is of no use and
        // counts as a failure.
        if (result.best.isEmpty()) {
            const QString code = QStringLiteral("EMPTY_REPLY");
            throw ApiError(L::errorText(code), 502, code);
        }
        return result;
    };
    return cachedAction<BestData, ExpressBest>(m_api, m_bestCache, std::move(key), path, std::move(body),
                                               std::move(action), std::move(stop), convert, keepAlways);
}

QCoro::Task<ExpressMore> ExpressService::more(QString text, std::optional<QString> action, std::stop_token stop)
{
    QString key = cacheKey(text);
    JSONValue body = requestBody(text, "more");
    auto convert = [](const MoreData& data) {
        ExpressMore result;
        // A missing list is treated like an empty one, so a sparse reply still gives a valid
        // result.
        for (const AlternativeData& item : data.alternatives.value_or(QList<AlternativeData>{})) {
            // An item is dropped without its English text, while a missing tag only leaves that
            // field empty.
            if (item.english && isNotBlank(*item.english))
                result.alternatives.append({trimmed(*item.english), trimmedOrEmpty(item.tag)});
        }
        for (const TermData& item : data.terms.value_or(QList<TermData>{})) {
            if (item.english && isNotBlank(*item.english))
                result.terms.append({trimmed(*item.english), trimmedOrEmpty(item.chinese)});
        }
        result.tip = trimmedOrEmpty(data.tip);
        return result;
    };
    // A reply with nothing but a tip still reaches the caller but is not cached, so a repeat asks
    // the server again.
    auto keep = [](const ExpressMore& more) { return !more.alternatives.isEmpty() || !more.terms.isEmpty(); };
    return cachedAction<MoreData, ExpressMore>(m_api, m_moreCache, std::move(key), path, std::move(body),
                                               std::move(action), std::move(stop), convert, keep);
}

void ExpressService::clearCaches()
{
    // The caches do no locking of their own, so clearing must happen on the thread that runs the
    // requests.
    Q_ASSERT(isMainThread());
    m_bestCache.clear();
    m_moreCache.clear();
}

} // namespace vantrop
