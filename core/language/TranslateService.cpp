#include "core/language/TranslateService.h"

#include "core/foundation/Async.h"
#include "core/foundation/TextHelpers.h"
#include "core/language/TermTypes.h"

namespace vantrop {

namespace {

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
    for (qsizetype j = limit - 2; j >= limit / 2; --j) {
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
    Q_ASSERT(isMainThread());
    const QString clipped = clip(text);
    const QString key = TranslateCache::key(clipped, target);
    if (std::optional<Translation> hit = m_cache.get(key))
        co_return *hit;

    const auto pending = m_cache.pending();
    const JSONValue body = JSONValue::object({{QStringLiteral("text"), clipped}, {QStringLiteral("target"), target}});
    const TranslateData data =
        co_await m_api.sendAction<TranslateData>(QStringLiteral("/translate"), body, action, stop);
    Translation result{clipped, data.translated.value_or(QString()), TermTypes::canonical(data.termType)};
    pending.put(key, result);
    co_return result;
}

std::optional<Translation> TranslateService::cached(const QString& text)
{
    Q_ASSERT(isMainThread());
    return m_cache.get(TranslateCache::key(clip(text), targetLanguage()));
}

void TranslateService::clearCache()
{
    Q_ASSERT(isMainThread());
    m_cache.clear();
}

void decodeFields(const JSONFieldReader& reader, TranslateService::TranslateData& data)
{
    reader.optional("translated", data.translated);
    reader.optional("termType", data.termType);
}

} // namespace vantrop
