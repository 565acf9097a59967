// Cloud speech: has the server synthesise a text with a voice, then fetches the audio.
#pragma once

#include "core/api/ApiClient.h"
#include "core/foundation/JSONCodec.h"

#include <QByteArray>
#include <QString>

#include <qcorotask.h>

#include <stop_token>

namespace vantrop {

// Holds nothing but the API client; calls are independent of one another.
class TtsClient {
public:
    // The synthesis reply: the server's identifier of the audio.
    struct Synthesized {
        QString hash;
    };

    static constexpr int maxHashLength = 128;

    explicit TtsClient(ApiClient& api) : m_api(api) {}

    // POST "/tts/synthesize" with the text and voice unchanged, then GET "/tts/audio/<hash>": the encoded audio.
    QCoro::Task<QByteArray> synthesize(QString text, QString voice, std::stop_token stop = {});

    // 1 to maxHashLength characters without "?", "#", "%", "\\", white space, control characters or dot segments:
    // a hash that cannot change the request beyond naming the audio below "/tts/audio/".
    static bool isUsableHash(const QString& hash);

private:
    ApiClient& m_api;
};

// "hash" is required and must be usable in the audio path; anything else fails the decode.
void decodeFields(const JSONFieldReader& reader, TtsClient::Synthesized& data);

} // namespace vantrop
