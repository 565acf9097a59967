// AudioOutput over QMediaPlayer reading a QBuffer, in a module of its own (QtAudioModule.cpp).
#include "platform/speech/AudioOutput.h"

#include "platform/posix/Modules.h"

#include <dlfcn.h>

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

// QtMultimedia's player from its module, opened with the first clip that looks playable.
class ModuleAudioOutput final : public AudioOutput {
public:
    bool play(const QByteArray& encoded) override
    {
        stop();
        if (!looksPlayable(encoded))
            return false;
        AudioOutput* player = this->player();
        return player && player->play(encoded);
    }

    void stop() override
    {
        if (m_player)
            m_player->stop();
    }

private:
    AudioOutput* player()
    {
        if (!m_player) {
            using Make = AudioOutput* (*)();
            static void* const module = openModule("libvantrop-audio.so");
            const auto make = module ? reinterpret_cast<Make>(::dlsym(module, "vantropMakeAudioOutput")) : nullptr;
            if (make)
                m_player.reset(make());
        }
        return m_player.get();
    }

    std::unique_ptr<AudioOutput> m_player;
};

} // namespace

std::unique_ptr<AudioOutput> makeQtAudioOutput()
{
    return std::make_unique<ModuleAudioOutput>();
}

} // namespace vantrop::platform
