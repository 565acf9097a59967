/*
 * Cleans up stored voice names and picks the identifier to request, with voice() running
 * normalize() first so that its accent step compares current names only.
 */
#include "core/foundation/SpeechVoices.h"

namespace vantrop {

const QStringList& SpeechVoices::choices()
{
    static const QStringList voices{systemVoice, avaVoice, hdVoice};
    return voices;
}

QString SpeechVoices::normalize(const std::optional<QString>& stored)
{
    if (!stored || *stored == u"female-us")
        return avaVoice;
    if (*stored == u"male-us-hd" || *stored == britishHDVoice)
        return hdVoice;
    if (choices().contains(*stored))
        return *stored;
    return defaultVoice;
}

QString SpeechVoices::voice(const std::optional<QString>& stored, bool british)
{
    const QString normalized = normalize(stored);
    if (!british)
        return normalized;
    if (normalized == avaVoice)
        return britishVoice;
    if (normalized == hdVoice)
        return britishHDVoice;
    // Only the system voice gets this far, and it has no British counterpart.
    return normalized;
}

// Compares the text as given, without normalize(): the old value "female-us" gives false although
// it normalises to a server voice.
bool SpeechVoices::isServerVoice(const std::optional<QString>& voice)
{
    return voice && (*voice == avaVoice || *voice == hdVoice);
}

QString SpeechAccents::locale(SpeechAccent accent)
{
    return accent == SpeechAccent::uk ? QStringLiteral("en-GB") : QStringLiteral("en-US");
}

bool SpeechAccents::isUK(const std::optional<QString>& accent)
{
    return accent && accent->toLower() == u"uk";
}

} // namespace vantrop
