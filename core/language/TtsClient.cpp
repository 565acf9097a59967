#include "core/language/TtsClient.h"

#include "core/foundation/TextHelpers.h"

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
    // Only what could change the request is refused: a query, a fragment, an escape, a backslash (read as "/" by
    // some servers), white space, control characters and dot segments. A folder, an extension or base64 stays.
    const bool changesRequest = std::any_of(hash.cbegin(), hash.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return u == u'?' || u == u'#' || u == u'%' || u == u'\\' || u < 0x20 || (u >= 0x7F && u <= 0x9F) ||
               isWhitespace(u);
    });
    if (changesRequest)
        return false;
    const QList<QStringView> segments = QStringView(hash).split(u'/');
    return std::none_of(segments.cbegin(), segments.cend(),
                        [](QStringView segment) { return segment == u"." || segment == u".."; });
}

void decodeFields(const JSONFieldReader& reader, TtsClient::Synthesized& data)
{
    reader.required("hash", data.hash);
    if (!TtsClient::isUsableHash(data.hash))
        reader.fail(QStringLiteral("unusable audio hash"));
}

} // namespace vantrop
