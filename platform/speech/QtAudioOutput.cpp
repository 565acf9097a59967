// AudioOutput over QMediaPlayer reading a QBuffer.
#include "platform/speech/AudioOutput.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QBuffer>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace vantrop::platform {

bool looksPlayable(const QByteArray& encoded)
{
    if (encoded.size() < 4)
        return false;
    if (encoded.startsWith("ID3"))
        return true;
    if (encoded.size() >= 12 && encoded.startsWith("RIFF") && encoded.mid(8, 4) == "WAVE")
        return true;
    const auto b0 = quint8(encoded[0]);
    const auto b1 = quint8(encoded[1]);
    // Frame sync (11 bits), a defined MPEG version and a defined layer.
    return b0 == 0xFF && (b1 & 0xE0) == 0xE0 && (b1 & 0x18) != 0x08 && (b1 & 0x06) != 0;
}

namespace {

class QtAudioOutput final : public AudioOutput {
public:
    bool play(const QByteArray& encoded) override
    {
        stop();
        if (!looksPlayable(encoded))
            return false;
        if (QMediaDevices::audioOutputs().isEmpty())
            return true; // no device: nothing to play on, nothing to wait for
        if (!m_player) {
            m_player = std::make_unique<QMediaPlayer>();
            m_output = std::make_unique<QAudioOutput>();
            m_player->setAudioOutput(m_output.get());
        }
        m_buffer = std::make_unique<QBuffer>();
        m_buffer->setData(encoded);
        m_buffer->open(QIODevice::ReadOnly);
        const bool wav = encoded.startsWith("RIFF");
        m_player->setSourceDevice(m_buffer.get(), QUrl(wav ? QStringLiteral("clip.wav") : QStringLiteral("clip.mp3")));
        m_player->play();
        return true;
    }

    void stop() override
    {
        if (!m_player)
            return;
        m_player->stop();
        m_player->setSourceDevice(nullptr);
        m_buffer.reset();
    }

private:
    std::unique_ptr<QBuffer> m_buffer; // declared first: outlives the player that reads it
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
};

} // namespace

std::unique_ptr<AudioOutput> makeQtAudioOutput()
{
    return std::make_unique<QtAudioOutput>();
}

} // namespace vantrop::platform
