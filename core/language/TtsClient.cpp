#include "core/language/TtsClient.h"

#include <algorithm>

namespace vantrop {

QCoro::Task<QByteArray> TtsClient::synthesize(QString text, QString voice, std::stop_token stop)
{
    ApiClient& api = m_api; // outlives every client; `this` is not touched after the first await
    const JSONValue body = JSONValue::object({{QStringLiteral("text"), text}, {QStringLiteral("voice"), voice}});
    const Synthesized synthesized =
        co_await api.sendAction<Synthesized>(QStringLiteral("/tts/synthesize"), body, std::nullopt, stop);
    QString audioPath = QStringLiteral("/tts/audio/") + synthesized.hash;
    co_return co_await api.fetchData(std::move(audioPath), stop);
}

bool TtsClient::isUsableHash(const QString& hash)
{
    if (hash.isEmpty() || hash.size() > maxHashLength)
        return false;
    return std::all_of(hash.cbegin(), hash.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_' ||
               u == u'-';
    });
}

void decodeFields(const JSONFieldReader& reader, TtsClient::Synthesized& data)
{
    reader.required("hash", data.hash);
    if (!TtsClient::isUsableHash(data.hash))
        reader.fail(QStringLiteral("unusable audio hash"));
}

} // namespace vantrop
