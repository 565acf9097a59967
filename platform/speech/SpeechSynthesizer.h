// The system voice: text to PCM samples.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace vantrop::platform {

// Signed 16-bit little-endian mono samples.
struct PcmAudio {
    QByteArray samples;
    int sampleRate = 0;

    bool operator==(const PcmAudio&) const = default;
};

// The same audio as a WAV file in memory, for players that read encoded data.
QByteArray wavFile(const PcmAudio& audio);

// Synthesises speech. Blocking and CPU-bound: run it on a worker thread. Safe from any thread (calls are
// serialised).
class SpeechSynthesizer {
public:
    virtual ~SpeechSynthesizer() = default;
    // The spoken text in the voice of the language tag ("en-US", "en-GB"); nullopt when the synthesiser is missing
    // or failed.
    virtual std::optional<PcmAudio> synthesize(const QString& text, const QString& languageTag) = 0;
};

// espeak-ng through its C API, initialised on first use.
std::unique_ptr<SpeechSynthesizer> makeEspeakSynthesizer();

} // namespace vantrop::platform
