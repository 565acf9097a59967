/*
 * Translates a text through one API call, with clipping before it and a cache around it. The other
 * translate forms end in the one that takes a target, which clips the text, derives the key from
 * the clipped text and hands both to cachedAction(). cached() derives its key by the same steps,
 * so the two must change together or its lookups miss.
 */
#include "core/language/TranslateService.h"

#include "core/foundation/Async.h"
#include "core/foundation/TextHelpers.h"
#include "core/language/TermTypes.h"

namespace vantrop {

namespace {

// The reply members; both optional.
struct TranslateData {
    std::optional<QString> translated;
    std::optional<QString> termType;
};

void decodeFields(const JSONFieldReader& reader, TranslateData& data)
{
    reader.optional("translated", data.translated);
    reader.optional("termType", data.termType);
}

bool isSentenceEnd(QChar c)
{
    return c == u'.' || c == u'!' || c == u'?';
}

} // namespace

TranslateService::TranslateService(ApiClient& api, int capacity, StoredNativeLanguage storedNativeLanguage)
    : m_api(api), m_storedNativeLanguage(std::move(storedNativeLanguage)), m_cache(TranslateCache(capacity))
{}

QString TranslateService::targetLanguage() const
{
    if (m_storedNativeLanguage) {
        // The setting is read anew on each call, so a changed language applies from the next
        // translation on.
        if (const std::optional<QString> stored = m_storedNativeLanguage(); stored && !stored->isEmpty())
            return *stored;
    }
    return defaultTarget;
}

QString TranslateService::clip(const QString& text)
{
    constexpr qsizetype limit = TermTypes::maxTranslateInputLength;
    if (text.size() <= limit)
        return text;
    // Starting at 4998 keeps text[j + 1] within the first 5000 units, and stopping at 2500 keeps
    // an early sentence end from discarding most of the text. A full stop at 4200 followed by a
    // blank leaves 4201 units.
    for (qsizetype j = limit - 2; j >= limit / 2; --j) {
        // The white space after the mark is required so that the point in "3.14" does not end the
        // text.
        if (isSentenceEnd(text[j]) && isWhitespace(text[j + 1].unicode()))
            return text.first(j + 1);
    }
    return cutUTF16(text, limit);
}

QCoro::Task<Translation> TranslateService::translate(QString text, std::stop_token stop)
{
    return translate(std::move(text), targetLanguage(), std::nullopt, std::move(stop));
}

QCoro::Task<Translation> TranslateService::translateForAction(QString text, std::optional<QString> action,
                                                              std::stop_token stop)
{
    return translate(std::move(text), targetLanguage(), std::move(action), std::move(stop));
}

QCoro::Task<Translation> TranslateService::translate(QString text, QString target, std::optional<QString> action,
                                                     std::stop_token stop)
{
    QString clipped = clip(text);
    QString key = TranslateCache::key(clipped, target);
    JSONValue body = JSONValue::object({{QStringLiteral("text"), clipped}, {QStringLiteral("target"), target}});
    // This function is not a coroutine, so its locals are gone once it returns the task; the
    // lambda therefore holds its own copy of the clipped text. A reply without a translation gives
    // an empty one, and an unknown term type gives none.
    auto convert = [clipped](const TranslateData& data) {
        return Translation{clipped, data.translated.value_or(QString()), TermTypes::canonical(data.termType)};
    };
    return cachedAction<TranslateData, Translation>(m_api, m_cache, std::move(key), QStringLiteral("/translate"),
                                                    std::move(body), std::move(action), std::move(stop),
                                                    std::move(convert), keepAlways);
}

std::optional<Translation> TranslateService::cached(const QString& text)
{
    // Even a lookup changes the cache, since a hit reorders its keys, so reading is bound to the
    // main thread as well.
    Q_ASSERT(isMainThread());
    // The key uses the current target language, so a text translated only into another target is
    // not found.
    return m_cache.get(TranslateCache::key(clip(text), targetLanguage()));
}

void TranslateService::clearCache()
{
    Q_ASSERT(isMainThread());
    m_cache.clear();
}

} // namespace vantrop
