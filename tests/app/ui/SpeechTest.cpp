/*
 * Tests how Speech picks between a cloud voice, its kept clips and the system voice, with fakes in
 * place of the network, the player and the synthesiser. The fixture's hooks record what is played,
 * read aloud by the system or reported as failed. A test calls speak, ends the waiting request by
 * its index with answer or fail, and then looks at those lists. Each of these helpers drains the
 * event loop, because the speak coroutine goes on from there. Requests can overlap, so a test
 * decides in which order they end.
 */
#include "app/ui/Speech.h"

#include "core/api/ApiError.h"
#include "core/foundation/Async.h"
#include "core/foundation/SpeechVoices.h"

#include "support/AsyncTestHelpers.h"
#include "support/FakeAudioOutput.h"
#include "support/FakeSpeechSynthesizer.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace vantrop;

namespace {

// The cloud voice: every request waits until the test answers it.
class CloudVoice {
public:
    // Shared by the calls list and the waiting coroutine, so the answer a test sets is the one the
    // coroutine awaits.
    struct Call {
        QString text;
        QString voice;
        OneShot<QByteArray> answer;
    };

    // The returned closure keeps a pointer to this object, so the object has to outlive every use
    // of the hook. The fixture ensures this by declaring cloud before speech.
    std::function<QCoro::Task<QByteArray>(QString, QString)> hook()
    {
        return [this](QString text, QString voice) {
            auto call = std::make_shared<Call>();
            call->text = text;
            call->voice = voice;
            calls.append(call);
            return wait(call);
        };
    }

    QList<std::shared_ptr<Call>> calls;

private:
    // The parameter is taken by value so that the coroutine frame keeps the call alive while it
    // waits.
    static QCoro::Task<QByteArray> wait(std::shared_ptr<Call> call) { co_return co_await call->answer; }
};

// Not real audio: a marker that MP3 files can begin with, then a name that tells the clips of a
// test apart.
QByteArray mp3(const QString& name)
{
    return "ID3" + name.toUtf8();
}

class SpeechTest : public ::testing::Test {
protected:
    SpeechTest() : speech(&synth, &output)
    {
        // With these hooks set, clips and system readings end in the lists below. Tests that want
        // the fake output or synthesiser set the matching hook to nullptr.
        speech.synthesize = cloud.hook();
        speech.play = [this](QByteArray bytes) { played.append(bytes); };
        speech.readWithSystemVoice = [this](QString text, QString tag) { systemVoice.append({text, tag}); };
        speech.cloudFailed = [this](QString message) { failures.append(message); };
    }

    // Ends the requests a test left waiting, so no speak call outlives the test.
    void TearDown() override
    {
        for (const auto& call : cloud.calls)
            call->answer.setException(std::make_exception_ptr(CancellationError()));
        test::drainEvents();
    }

    // Starts a speak call; it runs up to its synthesis request.
    void speak(const QString& text, bool british = false)
    {
        // The call runs detached, so this helper returns while the synthesis request is still
        // waiting.
        spawnOnMain(speech.speak(text, british));
        test::drainEvents();
    }
    void answer(int call, const QByteArray& bytes)
    {
        // The index counts requests in the order they were made, not calls of speak: text played
        // from a kept clip makes no request.
        cloud.calls.at(call)->answer.setValue(bytes);
        test::drainEvents();
    }
    void fail(int call, std::exception_ptr error)
    {
        cloud.calls.at(call)->answer.setException(error);
        test::drainEvents();
    }

    // Speech gets pointers to the synthesiser and the output, so they are declared before it and
    // destroyed after it.
    test::FakeSpeechSynthesizer synth;
    test::FakeAudioOutput output;
    CloudVoice cloud;
    Speech speech;
    QList<QByteArray> played;
    QList<std::pair<QString, QString>> systemVoice;
    QStringList failures;
};

TEST_F(SpeechTest, BlankTextDoesNothing)
{
    speak(u" \n\t\r\n "_qs);
    // Blank text takes no request number and does not stop the output either, so it cannot
    // interrupt a reading in progress.
    EXPECT_EQ(speech.latest(), 0u);
    EXPECT_EQ(output.stops, 0);
    EXPECT_TRUE(cloud.calls.isEmpty());
    EXPECT_TRUE(systemVoice.isEmpty());
}

TEST_F(SpeechTest, RepeatedTextPlaysFromTheKeptClips)
{
    speak(u"  Hello there \n"_qs);
    ASSERT_EQ(cloud.calls.size(), 1);
    // The text is trimmed before it is sent and before it becomes part of the key, so both
    // spellings here share one clip.
    EXPECT_EQ(cloud.calls[0]->text, u"Hello there"_qs);
    EXPECT_EQ(cloud.calls[0]->voice, SpeechVoices::defaultVoice);
    answer(0, mp3(u"a"_qs));
    EXPECT_EQ(played, QList<QByteArray>{mp3(u"a"_qs)});

    speak(u"Hello there"_qs);
    EXPECT_EQ(cloud.calls.size(), 1); // no second synthesis
    EXPECT_EQ(played.size(), 2);
    EXPECT_EQ(speech.kept().size(), 1);
    EXPECT_EQ(speech.kept().first().first, SpeechVoices::defaultVoice + u"\nHello there"_qs);

    // The British variant is another voice, so another clip.
    speak(u"Hello there"_qs, true);
    ASSERT_EQ(cloud.calls.size(), 2);
    EXPECT_EQ(cloud.calls[1]->voice, SpeechVoices::britishVoice);
}

TEST_F(SpeechTest, LateClipOfAnOlderRequestIsKeptButNotPlayed)
{
    speak(u"first"_qs);
    speak(u"second"_qs);
    // The second request is the latest by now, so this clip goes only into the kept ones. It was
    // paid for and may be asked for again.
    answer(0, mp3(u"1"_qs));
    EXPECT_TRUE(played.isEmpty());
    EXPECT_EQ(speech.kept().size(), 1);
    answer(1, mp3(u"2"_qs));
    EXPECT_EQ(played, QList<QByteArray>{mp3(u"2"_qs)});
    EXPECT_TRUE(systemVoice.isEmpty());
}

TEST_F(SpeechTest, TheTwentyFirstClipEvictsTheOldest)
{
    for (int i = 0; i < 21; ++i) {
        speak(u"text %1"_qs.arg(i));
        answer(i, mp3(QString::number(i)));
    }
    // Texts 0 to 20 make 21 clips; text 0 is dropped, which leaves 1 to 20 in order of age.
    ASSERT_EQ(speech.kept().size(), Speech::keptLimit);
    EXPECT_EQ(speech.kept().first().first, SpeechVoices::defaultVoice + u"\ntext 1"_qs);
    EXPECT_EQ(speech.kept().last().first, SpeechVoices::defaultVoice + u"\ntext 20"_qs);
    speak(u"text 0"_qs);
    EXPECT_EQ(cloud.calls.size(), 22); // synthesised again
}

TEST_F(SpeechTest, SystemVoiceReadsWithoutSynthesis)
{
    // The voice is asked for through a closure, so a change takes effect at the next speak. The
    // British flag still matters here, as it selects the language tag.
    speech.voice = [] { return SpeechVoices::systemVoice; };
    speak(u"read me"_qs);
    speak(u"read me"_qs, true);
    EXPECT_TRUE(cloud.calls.isEmpty());
    EXPECT_EQ(systemVoice,
              (QList<std::pair<QString, QString>>{{u"read me"_qs, u"en-US"_qs}, {u"read me"_qs, u"en-GB"_qs}}));

    speech.voice = [] { return SpeechVoices::defaultVoice; };
    speech.synthesize = nullptr; // no cloud hook: the system voice too
    speak(u"again"_qs);
    EXPECT_EQ(systemVoice.size(), 3);
}

TEST_F(SpeechTest, AFailureRunReportsOnce)
{
    // The capture has to exist before the failures it is to collect.
    test::LogCapture log;
    const auto error = std::make_exception_ptr(ApiError(u"Service unavailable"_qs, 503));
    for (int i = 0; i < 3; ++i) {
        speak(u"try %1"_qs.arg(i));
        fail(i, error);
    }
    // Only the first failure of a run is reported to the user, though each one is read by the
    // system voice and logged.
    EXPECT_EQ(failures, QStringList{u"Service unavailable"_qs});
    EXPECT_EQ(systemVoice.size(), 3); // every latest request is heard
    EXPECT_TRUE(speech.cloudFailing());
    const QStringList lines = log.lines(u"speech.cloud"_qs);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.first(), u"INFO speech.cloud ApiError(503)"_qs); // never the server's text

    speak(u"works"_qs);
    answer(3, mp3(u"ok"_qs));
    // Call 3 succeeds and ends the run, so the failure of call 4 starts a new one and is reported
    // again: two reports in all.
    EXPECT_FALSE(speech.cloudFailing());
    speak(u"fails again"_qs);
    fail(4, error);
    EXPECT_EQ(failures.size(), 2);
}

TEST_F(SpeechTest, AnOlderFailureReportsButIsNotReadAloud)
{
    speak(u"old"_qs);
    speak(u"new"_qs);
    fail(0, std::make_exception_ptr(ApiError::network()));
    // The failure says something about the cloud whichever request it belongs to, but reading the
    // old text aloud would talk over the newer request.
    EXPECT_EQ(failures.size(), 1);
    EXPECT_TRUE(speech.cloudFailing());
    EXPECT_TRUE(systemVoice.isEmpty());
}

TEST_F(SpeechTest, ACancelledSynthesisIsNoFailure)
{
    speak(u"stopped"_qs);
    // Cancelling is a wish, not a fault of the cloud, so it neither starts a failure run nor falls
    // back to the system voice.
    fail(0, std::make_exception_ptr(CancellationError()));
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_FALSE(speech.cloudFailing());
    EXPECT_TRUE(systemVoice.isEmpty());
}

TEST_F(SpeechTest, UnplayableAudioFallsBackAndIsSynthesisedAgain)
{
    speech.play = nullptr; // the player refuses the bytes
    output.playable = false;
    speak(u"broken"_qs);
    answer(0, QByteArray("not audio"));
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(systemVoice.size(), 1);
    // The clip was kept although it did not play.
    ASSERT_EQ(speech.kept().size(), 1);

    speak(u"broken"_qs); // the kept clip does not play either: dropped, asked again
    EXPECT_EQ(cloud.calls.size(), 2);
    // The second request is still waiting, so nothing has taken the place of the dropped clip.
    EXPECT_TRUE(speech.kept().isEmpty());
}

TEST_F(SpeechTest, LongTextIsCutToAThousandCharacters)
{
    QString text;
    for (int i = 0; i < 1001; ++i)
        text += u"e\u0301"_qs; // one character of two code units
    speak(text);
    ASSERT_EQ(cloud.calls.size(), 1);
    // The text has 1001 characters in 2002 code units. Cutting at 1000 characters leaves 2000
    // units, while cutting by units would leave 1000.
    EXPECT_EQ(cloud.calls[0]->text.size(), 2000);
}

TEST_F(SpeechTest, TheSystemSynthesiserPlaysThroughThePlayer)
{
    speech.readWithSystemVoice = nullptr;
    speech.voice = [] { return SpeechVoices::systemVoice; };
    speak(u"hello"_qs, true);
    QElapsedTimer timer; // the synthesiser runs on a worker thread
    timer.start();
    // Draining once could return before the worker has finished, so events are processed until a
    // clip arrives or five seconds have passed.
    while (output.played.isEmpty() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(output.played.size(), 1);
    // The bytes open like a WAV file, so the synthesiser's output reaches the player without
    // passing through the cloud path.
    EXPECT_TRUE(output.played.first().startsWith("RIFF"));
    EXPECT_EQ(synth.calls(), (QList<std::pair<QString, QString>>{{u"hello"_qs, u"en-GB"_qs}}));
}

} // namespace
