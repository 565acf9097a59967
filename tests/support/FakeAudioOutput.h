// AudioOutput that records the clips it was asked to play and can refuse them.
//
//   test::FakeAudioOutput output;
//   output.playable = false;   // every clip counts as unplayable
#pragma once

#include "platform/speech/AudioOutput.h"

#include <QList>

namespace vantrop::test {

class FakeAudioOutput : public platform::AudioOutput {
public:
    bool playable = true;
    QList<QByteArray> played;
    int stops = 0;

    bool play(const QByteArray& encoded) override
    {
        if (!playable)
            return false;
        played.append(encoded);
        return true;
    }
    void stop() override { ++stops; }
};

} // namespace vantrop::test
