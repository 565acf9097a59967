// SpeechSynthesizer over espeak-ng's synchronous C API.
#include "platform/speech/SpeechSynthesizer.h"

#include <espeak-ng/speak_lib.h>

#include <QtEndian>

#include <cstring>
#include <mutex>

namespace vantrop::platform {

QByteArray wavFile(const PcmAudio& audio)
{
    const quint32 dataSize = quint32(audio.samples.size());
    QByteArray file(44, '\0');
    char* h = file.data();
    auto put32 = [](char* at, quint32 v) { qToLittleEndian(v, at); };
    auto put16 = [](char* at, quint16 v) { qToLittleEndian(v, at); };
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, 36 + dataSize);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);                            // format chunk size
    put16(h + 20, 1);                             // PCM
    put16(h + 22, 1);                             // mono
    put32(h + 24, quint32(audio.sampleRate));     // samples per second
    put32(h + 28, quint32(audio.sampleRate) * 2); // bytes per second
    put16(h + 32, 2);                             // bytes per frame
    put16(h + 34, 16);                            // bits per sample
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, dataSize);
    file.append(audio.samples);
    return file;
}

namespace {

// espeak-ng keeps one global synthesiser; this lock serialises every use of it.
std::mutex& engineLock()
{
    static std::mutex lock;
    return lock;
}

int collect(short* samples, int count, espeak_EVENT* events)
{
    if (samples && count > 0 && events && events->user_data) {
        auto* out = static_cast<QByteArray*>(events->user_data);
        out->append(reinterpret_cast<const char*>(samples), qsizetype(count) * qsizetype(sizeof(short)));
    }
    return 0; // go on
}

class EspeakSynthesizer final : public SpeechSynthesizer {
public:
    std::optional<PcmAudio> synthesize(const QString& text, const QString& languageTag) override
    {
        std::lock_guard guard(engineLock());
        if (!initialise())
            return std::nullopt;
        const QByteArray language = languageTag.toLower().toUtf8();
        espeak_VOICE wanted{};
        wanted.languages = language.constData();
        if (espeak_SetVoiceByProperties(&wanted) != EE_OK)
            return std::nullopt;

        const QByteArray utf8 = text.toUtf8();
        QByteArray samples;
        const espeak_ERROR status = espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                                                 espeakCHARS_UTF8, nullptr, &samples);
        if (status != EE_OK)
            return std::nullopt;
        espeak_Synchronize();
        return PcmAudio{samples, s_sampleRate};
    }

private:
    static bool initialise()
    {
        if (s_sampleRate == 0) {
            const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
            if (rate <= 0)
                return false;
            espeak_SetSynthCallback(collect);
            s_sampleRate = rate;
        }
        return true;
    }

    static inline int s_sampleRate = 0; // set once, under engineLock()
};

} // namespace

std::unique_ptr<SpeechSynthesizer> makeEspeakSynthesizer()
{
    return std::make_unique<EspeakSynthesizer>();
}

} // namespace vantrop::platform
