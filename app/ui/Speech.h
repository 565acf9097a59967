// Reading English aloud: the cloud voice through the synthesize hook, else the system voice; the last 20 clips
// kept in memory.
#pragma once

#include "platform/speech/AudioOutput.h"
#include "platform/speech/SpeechSynthesizer.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <qcorotask.h>

#include <functional>
#include <utility>

namespace vantrop {

// One per process, main thread only. Each speak call takes the next ticket; only the newest ticket is heard.
class Speech : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype keptLimit = 20;
    static constexpr qsizetype textLimit = 1000; // user-perceived characters

    // The system voice synthesiser and the player; either may be null (then nothing is heard from it).
    Speech(platform::SpeechSynthesizer* synth, platform::AudioOutput* player, QObject* parent = nullptr);
    ~Speech() override;

    // The stored voice identifier; SpeechVoices::defaultVoice until the shell installs the settings' one.
    std::function<QString()> voice;
    // The cloud voice: mp3 bytes of the text in the voice; throws on failure. Absent means system voice only.
    std::function<QCoro::Task<QByteArray>(QString text, QString voice)> synthesize;
    // Told the message of the first failure of a run of cloud failures.
    std::function<void(QString message)> cloudFailed;
    // Replaces the system synthesiser: (text, "en-US" or "en-GB").
    std::function<void(QString text, QString languageTag)> readWithSystemVoice;
    // Replaces the player: hands it the mp3 bytes.
    std::function<void(QByteArray mp3)> play;

    // Speaks the trimmed text (cut to textLimit) in the British or the US variant of the stored voice. Never throws.
    QCoro::Task<> speak(QString text, bool british = false);

    // The kept clips, oldest first: (voice, line feed, text) and the mp3 bytes.
    const QList<std::pair<QString, QByteArray>>& kept() const { return m_kept; }
    quint64 latest() const { return m_latest; }
    bool cloudFailing() const { return m_cloudFailing; }

private:
    bool playClip(const QByteArray& mp3);
    void remember(const QString& key, const QByteArray& mp3);
    void speakWithSystemVoice(const QString& text, bool british);
    static QCoro::Task<> readAloud(QPointer<Speech> self, QString text, QString tag, quint64 generation);
    void stopAll();

    platform::SpeechSynthesizer* m_synth;
    platform::AudioOutput* m_player;
    quint64 m_latest = 0;
    bool m_cloudFailing = false;
    QList<std::pair<QString, QByteArray>> m_kept;
    quint64 m_systemGeneration = 0; // advanced by every stop; a late system-voice clip of an older one is dropped
    QThreadPool m_pool;             // one worker for the system synthesiser
};

} // namespace vantrop
