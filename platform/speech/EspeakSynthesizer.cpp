// SpeechSynthesizer over espeak-ng's synchronous C API.
#include "platform/speech/SpeechSynthesizer.h"

#include <espeak-ng/speak_lib.h>

#include <QtEndian>

#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <optional>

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

// The few calls of espeak-ng, loaded with the library when the first text is spoken: the library brings the whole
// audio stack (PulseAudio, ALSA, sound file codecs) that a process which never speaks should not load.
struct EspeakApi {
    decltype(&espeak_Initialize) initialize = nullptr;
    decltype(&espeak_SetSynthCallback) setSynthCallback = nullptr;
    decltype(&espeak_SetVoiceByProperties) setVoiceByProperties = nullptr;
    decltype(&espeak_Synth) synth = nullptr;
    decltype(&espeak_Synchronize) synchronize = nullptr;

    // The library's calls, or nullptr when it is not installed. Under engineLock().
    static const EspeakApi* load()
    {
        static const std::optional<EspeakApi> api = []() -> std::optional<EspeakApi> {
            void* library = ::dlopen("libespeak-ng.so.1", RTLD_NOW | RTLD_LOCAL);
            if (!library)
                return std::nullopt;
            EspeakApi calls;
            calls.initialize = reinterpret_cast<decltype(calls.initialize)>(::dlsym(library, "espeak_Initialize"));
            calls.setSynthCallback =
                reinterpret_cast<decltype(calls.setSynthCallback)>(::dlsym(library, "espeak_SetSynthCallback"));
            calls.setVoiceByProperties =
                reinterpret_cast<decltype(calls.setVoiceByProperties)>(::dlsym(library, "espeak_SetVoiceByProperties"));
            calls.synth = reinterpret_cast<decltype(calls.synth)>(::dlsym(library, "espeak_Synth"));
            calls.synchronize = reinterpret_cast<decltype(calls.synchronize)>(::dlsym(library, "espeak_Synchronize"));
            if (!calls.initialize || !calls.setSynthCallback || !calls.setVoiceByProperties || !calls.synth ||
                !calls.synchronize)
                return std::nullopt; // the library stays loaded: it may run code at unload
            return calls;
        }();
        return api ? &*api : nullptr;
    }
};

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
        const EspeakApi* espeak = EspeakApi::load();
        if (!espeak || !initialise(*espeak))
            return std::nullopt;
        const QByteArray language = languageTag.toLower().toUtf8();
        espeak_VOICE wanted{};
        wanted.languages = language.constData();
        if (espeak->setVoiceByProperties(&wanted) != EE_OK)
            return std::nullopt;

        const QByteArray utf8 = text.toUtf8();
        QByteArray samples;
        const espeak_ERROR status = espeak->synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                                                  espeakCHARS_UTF8, nullptr, &samples);
        if (status != EE_OK)
            return std::nullopt;
        espeak->synchronize();
        return PcmAudio{samples, s_sampleRate};
    }

private:
    static bool initialise(const EspeakApi& espeak)
    {
        if (s_sampleRate == 0) {
            const int rate = espeak.initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
            if (rate <= 0)
                return false;
            espeak.setSynthCallback(collect);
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
