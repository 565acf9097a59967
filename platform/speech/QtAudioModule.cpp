// The module that holds QtMultimedia's player (libvantrop-audio.so), opened with the first clip played: the
// application links no multimedia library. It links only Qt.
#include "platform/speech/AudioOutput.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QBuffer>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace vantrop::platform {

namespace {

// QMediaPlayer reading a QBuffer; the bytes are known to look playable.
class QtAudioOutput final : public AudioOutput {
public:
    bool play(const QByteArray& encoded) override
    {
        stop();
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

} // namespace vantrop::platform

// The module's entry point: a new player, owned by the caller.
extern "C" Q_DECL_EXPORT vantrop::platform::AudioOutput* vantropMakeAudioOutput()
{
    return new vantrop::platform::QtAudioOutput;
}
