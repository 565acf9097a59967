// SpeechSynthesizer that returns a short silence and records what it was asked to say.
//
//   test::FakeSpeechSynthesizer synth;
//   Speech speech(&synth, &output);
#pragma once

#include "platform/speech/SpeechSynthesizer.h"

#include <QList>

#include <mutex>
#include <utility>

namespace vantrop::test {

class FakeSpeechSynthesizer : public platform::SpeechSynthesizer {
public:
    std::optional<platform::PcmAudio> synthesize(const QString& text, const QString& languageTag) override
    {
        std::lock_guard guard(m_lock);
        m_calls.append({text, languageTag});
        return platform::PcmAudio{QByteArray(200, '\0'), 22050};
    }

    // (text, language tag) of every call so far.
    QList<std::pair<QString, QString>> calls() const
    {
        std::lock_guard guard(m_lock);
        return m_calls;
    }

private:
    mutable std::mutex m_lock; // synthesize runs on a worker thread
    QList<std::pair<QString, QString>> m_calls;
};

} // namespace vantrop::test
