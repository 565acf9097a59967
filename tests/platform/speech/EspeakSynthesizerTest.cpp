/*
 * Checks speech output without anyone listening: synthesised audio by its rate and length, the WAV
 * wrapper by its bytes at fixed offsets, and playability by how the data begins. The pieces meet
 * in the last test, where silent samples are wrapped as WAV and handed to the real output. That
 * test passes with or without a sound device, because it checks return values and elapsed time
 * only.
 */
#include "platform/speech/AudioOutput.h"
#include "platform/speech/SpeechSynthesizer.h"

#include <QElapsedTimer>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace vantrop::platform;

namespace {

TEST(EspeakSynthesizer, SpeaksBothAccentsIntoPCM)
{
    const auto synth = makeEspeakSynthesizer();
    for (const char* tag : {"en-US", "en-GB"}) {
        SCOPED_TRACE(tag);
        const std::optional<PcmAudio> audio = synth->synthesize(QStringLiteral("Hello, how are you?"), tag);
        ASSERT_TRUE(audio.has_value());
        EXPECT_GT(audio->sampleRate, 8000);
        // About a second of speech: far more than a few samples, and an even number of bytes.
        EXPECT_GT(audio->samples.size(), audio->sampleRate / 2);
        // A sample takes two bytes, so an odd size would mean one was cut in half. The length
        // bound above is low on purpose of tolerance: at 22050 Hz it asks for more than 11025
        // bytes, a quarter of a second.
        EXPECT_EQ(audio->samples.size() % 2, 0);
    }
}

TEST(EspeakSynthesizer, WavFileWrapsThePCM)
{
    // Four bytes are two 16-bit samples, small enough to work out every size field by hand.
    const PcmAudio audio{QByteArray("\x01\x02\x03\x04", 4), 22050};
    const QByteArray wav = wavFile(audio);
    // A 44-byte header plus the 4 bytes of samples.
    ASSERT_EQ(wav.size(), 48);
    EXPECT_TRUE(wav.startsWith("RIFF"));
    // The RIFF size leaves out the 8 bytes up to and including itself: 48 - 8 = 40.
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 4), 40u);
    EXPECT_EQ(wav.mid(8, 8), QByteArray("WAVEfmt "));
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 24), 22050u);
    // Bytes per second for one channel of 16-bit samples: 22050 * 2 = 44100.
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 28), 44100u);
    EXPECT_EQ(wav.mid(36, 4), QByteArray("data"));
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 40), 4u);
    EXPECT_EQ(wav.right(4), audio.samples);
    EXPECT_TRUE(looksPlayable(wav));
}

TEST(AudioOutput, TellsAudioFromOtherBytes)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool playable;
    };
    // The refused frames differ from the first accepted one only in their second byte: FB becomes
    // EB or F9. The leading sync bits stay set in both, so a check of those bits alone would
    // wrongly accept them.
    for (const Case& c : std::initializer_list<Case>{
             {"ID3 tag", QByteArray("ID3\x04\x00", 5), true},
             {"MPEG-1 layer III frame", QByteArray("\xFF\xFB\x90\x64", 4), true},
             {"MPEG-2 layer III frame", QByteArray("\xFF\xF3\x90\x64", 4), true},
             {"reserved MPEG version", QByteArray("\xFF\xEB\x90\x64", 4), false},
             {"reserved layer", QByteArray("\xFF\xF9\x90\x64", 4), false},
             {"JSON error", QByteArray("{\"error\":\"x\"}"), false},
             {"HTML page", QByteArray("<html>"), false},
             {"too short", QByteArray("ID"), false},
             {"empty", QByteArray(), false},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(looksPlayable(c.bytes), c.playable);
    }
}

TEST(AudioOutput, RefusesJunkAndNeverHangs)
{
    const auto output = makeQtAudioOutput();
    EXPECT_FALSE(output->play(QByteArray("not audio at all")));
    QElapsedTimer timer;
    timer.start();
    // Playable bytes start playing (or, without an output device, play nothing) and return at once.
    EXPECT_TRUE(output->play(wavFile(PcmAudio{QByteArray(4410, '\0'), 22050})));
    // Stopping falls inside the timed span, so a stop that waits too long fails as well. The sound
    // is 4410 bytes, a tenth of a second, far below the 5000 ms limit.
    output->stop();
    EXPECT_LT(timer.elapsed(), 5000);
}

} // namespace
