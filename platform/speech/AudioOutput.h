// Playback of encoded audio (mp3, WAV) from memory on the default output device.
#pragma once

#include <QByteArray>

#include <memory>

namespace vantrop::platform {

// One clip at a time. Main thread only.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Stops the current clip and starts this one. False when the bytes are not audio a player can be made from;
    // true otherwise, also when there is no output device (then nothing is played).
    virtual bool play(const QByteArray& encoded) = 0;
    virtual void stop() = 0;
};

// True when the bytes start like an mp3 stream (an ID3 tag or an MPEG audio frame) or a PCM WAV file.
bool looksPlayable(const QByteArray& encoded);

// QtMultimedia's media player over an in-memory buffer.
std::unique_ptr<AudioOutput> makeQtAudioOutput();

} // namespace vantrop::platform
