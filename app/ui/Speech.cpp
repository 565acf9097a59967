/*
 * Reads text aloud, with a server voice when one is chosen and a synthesis hook is set, else with
 * the system voice. speak() looks for a kept clip, then awaits the hook, and on failure falls back
 * to the system voice, whose audio readAloud() has made on a worker thread before playing it. Two
 * counters drop late results: m_latest for speak() calls, m_systemGeneration for system readings.
 * Kept clips are ordered from least to most recently used.
 */
#include "app/ui/Speech.h"

#include "core/api/ApiError.h"
#include "core/foundation/Async.h"
#include "core/foundation/Errors.h"
#include "core/foundation/Log.h"
#include "core/foundation/SpeechVoices.h"
#include "core/foundation/TextHelpers.h"

#include <QPointer>
#include <QTextBoundaryFinder>
#include <QtConcurrent/QtConcurrentRun>

#include <qcorofuture.h>

#include <exception>
#include <optional>

namespace vantrop {

namespace {

// The first `limit` grapheme clusters of the text.
QString firstCharacters(const QString& text, qsizetype limit)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (count < limit && finder.toNextBoundary() != -1)
        ++count;
    // Fewer clusters than the limit: the finder has run off the end and its position is no longer
    // usable, so the text is returned whole.
    if (count < limit)
        return text;
    return text.left(finder.position());
}

// The text of a failure: an ApiError's message, a NeedLoginError's description, another error's description.
QString failureMessage(std::exception_ptr error)
{
    // Handlers are tried in order, so the specific types come before std::exception; the last one
    // gives a text to anything else thrown.
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
        return e.message();
    } catch (const NeedLoginError& e) {
        return e.localizedDescription();
    } catch (const CoreError& e) {
        return e.localizedDescription();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

Speech::Speech(platform::SpeechSynthesizer* synth, platform::AudioOutput* player, QObject* parent)
    : QObject(parent), voice([] { return SpeechVoices::defaultVoice; }), m_synth(synth), m_player(player)
{
    m_pool.setMaxThreadCount(1);
}

Speech::~Speech()
{
    // A running synthesis uses the synthesizer's raw pointer; waiting ensures that the call has
    // ended before this object is gone.
    m_pool.waitForDone();
}

QCoro::Task<> Speech::speak(QString text, bool british)
{
    Q_ASSERT(isMainThread());
    text = firstCharacters(trimmed(text), textLimit);
    // Returns before taking a ticket, so blank text leaves the current reading alone.
    if (text.isEmpty())
        co_return;
    const quint64 ticket = ++m_latest;
    stopAll();

    const QString stored = SpeechVoices::normalize(voice ? std::optional<QString>(voice()) : std::nullopt);
    if (!SpeechVoices::isServerVoice(stored) || !synthesize) {
        speakWithSystemVoice(text, british);
        co_return;
    }
    const QString requested = SpeechVoices::voice(stored, british);
    const QString key = requested + QLatin1Char('\n') + text;

    for (qsizetype i = 0; i < m_kept.size(); ++i) {
        if (m_kept.at(i).first != key)
            continue;
        // Taken out and, once it plays, appended again, which moves the clip to the recent end of
        // the list.
        const std::pair<QString, QByteArray> entry = m_kept.takeAt(i);
        if (playClip(entry.second)) {
            m_kept.append(entry);
            co_return;
        }
        break; // unplayable: dropped, synthesised again
    }

    QPointer<Speech> self(this);
    std::exception_ptr failure;
    try {
        // Copies: the hook may be replaced while the call is in flight.
        auto hook = synthesize;
        QByteArray mp3 = co_await hook(text, requested);
        if (!self)
            co_return;
        m_cloudFailing = false;
        // Kept before the ticket is checked: a clip overtaken by a newer request is not played,
        // but asking for it again soon can need no new synthesis.
        remember(key, mp3);
        if (ticket != m_latest || playClip(mp3))
            co_return;
        failure = std::make_exception_ptr(CoreError::invalidFormat(QStringLiteral("The audio could not be played.")));
    } catch (const CancellationError&) {
        co_return; // a cancelled synthesis is no failure to report
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;

    const QString message = failureMessage(failure);
    // The error by kind (an API error by status and code); its text may echo what was sent, so it stays out.
    Log::info(QStringLiteral("speech.cloud"), describeError(failure));
    // Only the first failure in a row is reported; a synthesis that succeeds clears the flag, and
    // the next failure is reported again.
    if (!m_cloudFailing && cloudFailed)
        cloudFailed(message);
    m_cloudFailing = true;
    if (ticket == m_latest)
        speakWithSystemVoice(text, british);
}

bool Speech::playClip(const QByteArray& mp3)
{
    if (play) {
        play(mp3);
        return true;
    }
    return m_player && m_player->play(mp3);
}

void Speech::remember(const QString& key, const QByteArray& mp3)
{
    m_kept.removeIf([&](const auto& entry) { return entry.first == key; });
    // Measured after an entry with the same key was removed, so replacing a clip pushes out no
    // other; at the limit the one at the front goes.
    const bool full = m_kept.size() >= keptLimit;
    m_kept.append({key, mp3});
    if (full)
        m_kept.removeFirst();
}

void Speech::stopAll()
{
    // Makes a system reading that is still being synthesised stale; stopping the player alone
    // would not keep its audio from starting later.
    ++m_systemGeneration;
    if (m_player)
        m_player->stop();
}

void Speech::speakWithSystemVoice(const QString& text, bool british)
{
    const QString tag = british ? QStringLiteral("en-GB") : QStringLiteral("en-US");
    if (readWithSystemVoice) {
        readWithSystemVoice(text, tag);
        return;
    }
    if (!m_synth)
        return;
    spawnOnMain(readAloud(QPointer<Speech>(this), text, tag, m_systemGeneration));
}

QCoro::Task<> Speech::readAloud(QPointer<Speech> self, QString text, QString tag, quint64 generation)
{
    // Copied out so that the worker's lambda holds just the synthesizer and the strings, and reads
    // no member of Speech on the worker thread.
    platform::SpeechSynthesizer* synth = self->m_synth;
    // The future is a named local: g++ 12 destroys a temporary inside co_await (and its captures) twice.
    QFuture<std::optional<platform::PcmAudio>> synthesizing =
        QtConcurrent::run(&self->m_pool, [synth, text, tag] { return synth->synthesize(text, tag); });
    std::optional<platform::PcmAudio> audio = co_await synthesizing;
    if (!self || generation != self->m_systemGeneration || !audio || !self->m_player)
        co_return;
    self->m_player->play(platform::wavFile(*audio));
}

} // namespace vantrop
