/*
 * Tests a persistent queue of requests that are offered again later, from its file form to its
 * behaviour when the process is killed. Most tests fill a queue, flush it through a scripted send
 * that answers each item as told, and compare the counts, the items left and the file. A held
 * answer suspends a flush in the middle, so that a clear, an enqueue or a second flush can be
 * placed inside it. The crash tests start this same test program as a child process, kill it while
 * it saves, and inspect what is left on disk.
 */
#include "core/library/RetryQueue.h"

#include "core/api/ApiError.h"
#include "core/foundation/Errors.h"
#include "core/foundation/JSONParser.h"
#include "core/foundation/Timestamp.h"
#include "core/foundation/UUIDv7.h"

#include "support/AsyncTestHelpers.h"
#include "support/FileBytes.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <deque>
#include <memory>
#include <stdexcept>
#include <vector>

namespace vantrop {
namespace {

using namespace std::chrono_literals;

// 2024-03-09T14:05:07.123Z
constexpr std::chrono::system_clock::time_point wallStart{std::chrono::milliseconds(1709993107123)};

void writeAll(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(test::writeBytes(path, bytes));
}

// How the scripted send answers one item.
enum class Answer { ok, refused, busy, tooMany, noSession, cancelled, local, unexpected, held };

// Shared by the test and the send coroutine, so the test can read what was offered and open the
// gate while a flush is running.
struct Script {
    // Used from the front, one for each item offered. Once it is empty, items are answered with
    // ok.
    std::deque<Answer> answers;
    QList<QUuid> offered;
    std::optional<OneShot<>> gate; // a held answer waits for it, then succeeds
};

// The script and the item are taken by value because the coroutine may be suspended longer than
// the caller's copies live.
QCoro::Task<> scriptedSend(std::shared_ptr<Script> script, QueueItem item)
{
    // Recorded before the answer is given, so items that fail or are held count as offered too.
    script->offered.append(item.id);
    const Answer answer = script->answers.empty() ? Answer::ok : script->answers.front();
    if (!script->answers.empty())
        script->answers.pop_front();
    switch (answer) {
    case Answer::ok:
        co_return;
    case Answer::refused:
        throw ApiError(QStringLiteral("refused"), 400);
    case Answer::busy:
        throw ApiError(QStringLiteral("busy"), 503);
    case Answer::tooMany:
        throw ApiError(QStringLiteral("slow down"), 429);
    case Answer::noSession:
        throw NeedLoginError();
    case Answer::cancelled:
        throw CancellationError();
    case Answer::local:
        // The message carries the word "secret" on purpose: tests search the log for it to prove
        // that request content stays out.
        throw CoreError::invalidArgument(QStringLiteral("Invalid request path /secret words"));
    case Answer::unexpected:
        throw std::runtime_error("unexpected");
    case Answer::held: {
        // The copy shares its state with the gate in the script, so opening that one wakes this
        // wait. A gate must be set before the flush starts, as the optional is read without a
        // check.
        const OneShot<> gate = *script->gate;
        co_await gate;
        co_return;
    }
    }
}

class RetryQueueTest : public ::testing::Test {
protected:
    QString file() const { return dir.filePath(QStringLiteral("queue.json")); }

    // Each call reads the file anew, so a test can prepare its content first or open a second
    // queue on it.
    std::unique_ptr<RetryQueue> open() { return std::make_unique<RetryQueue>(file(), clock.wall()); }

    RetryQueue::Send send(std::initializer_list<Answer> answers = {})
    {
        // Replaces the fixture's script. A callable returned earlier keeps its own script, but a
        // test that still needs to reach that one must hold on to it.
        script = std::make_shared<Script>();
        script->answers.assign(answers);
        return [script = script](QueueItem item) { return scriptedSend(script, std::move(item)); };
    }

    void fill(RetryQueue& queue, int count)
    {
        for (int i = 0; i < count; ++i)
            queue.enqueue(QStringLiteral("/entries"), JSONValue::object({{QStringLiteral("n"), i}}));
    }

    // std::vector: Qt 6.4 compares empty QList<int> with memcmp on a null pointer.
    std::vector<int> numbers(const RetryQueue& queue) const
    {
        std::vector<int> result;
        // Works for bodies that have a member "n", as fill makes them: the member is dereferenced
        // unchecked, and -1 covers a value that is not an int32.
        for (const QueueItem& item : queue.items())
            result.push_back(item.body.member("n")->int32Value().value_or(-1));
        return result;
    }

    QTemporaryDir dir;
    test::ManualClock clock{wallStart};
    std::shared_ptr<Script> script;
};

TEST_F(RetryQueueTest, WritesTheExactFileForm)
{
    auto queue = open();
    queue->enqueue(QStringLiteral("/entries"), JSONValue::object({{QStringLiteral("text"), "a/b"}}));
    // Moves the time from 07.123 to 08.623, which shows that milliseconds are kept and padded to
    // seven digits.
    clock.advance(1500ms);
    queue->enqueue(QStringLiteral("/sync/push"), JSONValue());

    const QList<QueueItem>& items = queue->items();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].id.variant(), QUuid::DCE);
    // Character 14 of the text form is the first of the third group, the version digit of a UUID;
    // the variant checked above is what gives that digit its meaning.
    EXPECT_EQ(items[0].id.toString(QUuid::WithoutBraces).at(14), u'7');
    const QByteArray expected =
        R"([{"id":")" + items[0].id.toString(QUuid::WithoutBraces).toUtf8() +
        R"(","path":"/entries","body":{"text":"a/b"},"createdAt":"2024-03-09T14:05:07.1230000+00:00","attempts":0},)" +
        R"({"id":")" + items[1].id.toString(QUuid::WithoutBraces).toUtf8() +
        R"(","path":"/sync/push","body":null,"createdAt":"2024-03-09T14:05:08.6230000+00:00","attempts":0}])";
    EXPECT_EQ(test::readBytes(file()), expected);
    // Takes away the owner's read and write rights and expects nothing to remain, so neither the
    // group nor others can read the queued bodies.
    EXPECT_EQ(QFile(file()).permissions() &
                  ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions());

    const RetryQueue reloaded(file(), clock.wall());
    EXPECT_EQ(reloaded.items(), items);
}

TEST_F(RetryQueueTest, KeepsTheNewest300)
{
    auto queue = open();
    int changes = 0;
    queue->changed().subscribe([&] { ++changes; });
    fill(*queue, 301);
    // The add that pushes out the oldest item still reports one change, not two.
    EXPECT_EQ(changes, 301);
    ASSERT_EQ(queue->count(), 300);
    // Items 0 to 300 went in, so the oldest, 0, is gone and 1 is now first.
    EXPECT_EQ(numbers(*queue).front(), 1);
    EXPECT_EQ(numbers(*queue).back(), 300);
    EXPECT_EQ(JSONParser::parse(test::readBytes(file())).arrayValue()->size(), 300u);
}

TEST_F(RetryQueueTest, ReadsLenientFieldsOfAGoodFile)
{
    // A path and a body are required, but the other members may be missing or wrong. A bad id
    // becomes the zero UUID, a missing time becomes the clock's present time, a time without a
    // zone is read as UTC, and attempts that are not a whole number, 2.5 or "3", count as 0.
    writeAll(file(), R"([{"id":"not-a-uuid","path":"/entries","body":null,"attempts":2.5},)"
                     R"({"id":"0190B3C4-5D6E-7F80-9123-456789ABCDEF","path":"/x","body":[1],)"
                     R"("createdAt":"2024-01-02 03:04:05","attempts":"3"},)"
                     R"({"path":"/y","body":{},"attempts":7}])");
    const RetryQueue queue(file(), clock.wall());
    ASSERT_EQ(queue.count(), 3);
    EXPECT_EQ(queue.items()[0].id, zeroUUID());
    EXPECT_EQ(queue.items()[0].createdAt.toMSecsSinceEpoch(), 1709993107123);
    EXPECT_EQ(queue.items()[0].attempts, 0);
    EXPECT_EQ(queue.items()[1].id, QUuid::fromString(QStringLiteral("0190b3c4-5d6e-7f80-9123-456789abcdef")));
    EXPECT_EQ(queue.items()[1].createdAt, parseTimestamp(u"2024-01-02T03:04:05Z"));
    EXPECT_EQ(queue.items()[1].attempts, 0);
    EXPECT_EQ(queue.items()[2].attempts, 7);
}

TEST_F(RetryQueueTest, TakesADamagedFileWholeOrNotAtAllAndKeepsItAside)
{
    struct Case {
        const char* name;
        QByteArray content;
    };
    // In the first and third rows a good element stands beside a bad one, and it is not rescued:
    // half a queue taken silently would hide the loss.
    for (const Case& c : std::initializer_list<Case>{
             {"element without body", R"([{"path":"/a","body":1},{"path":"/b"}])"},
             {"path not a string", R"([{"path":1,"body":1}])"},
             {"element not an object", R"([{"path":"/a","body":1},2])"},
             {"not an array", R"({"path":"/a","body":1})"},
             {"cut short", R"([{"path":"/a","bo)"},
         }) {
        SCOPED_TRACE(c.name);
        // Removes the copy left by the row before, which could otherwise satisfy the check below.
        QFile::remove(file() + QStringLiteral(".bad"));
        writeAll(file(), c.content);
        test::LogCapture log;
        auto queue = open();
        EXPECT_EQ(queue->count(), 0);
        EXPECT_EQ(log.lines(QStringLiteral("queue.load")).size(), 1);
        EXPECT_FALSE(log.text().contains(QStringLiteral("/a")));
        EXPECT_EQ(test::readBytes(file()), c.content); // nothing is written while loading

        // The first save after the load is the moment when the damaged file is put aside and a new
        // one takes its place.
        queue->enqueue(QStringLiteral("/entries"), JSONValue(1));
        EXPECT_EQ(test::readBytes(file() + QStringLiteral(".bad")), c.content);
        EXPECT_EQ(JSONParser::parse(test::readBytes(file())).arrayValue()->size(), 1u);
    }
}

TEST_F(RetryQueueTest, MissingFileStartsEmptyWithoutAMessage)
{
    test::LogCapture log;
    auto queue = open();
    EXPECT_EQ(queue->count(), 0);
    // A missing file is the normal first start, not damage. Opening does not create it either.
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_FALSE(QFile::exists(file()));
}

TEST_F(RetryQueueTest, FlushClassifiesEveryOutcome)
{
    struct Case {
        const char* name;
        int items;
        std::initializer_list<Answer> answers;
        // The three counts are items sent, dropped and remaining.
        FlushResult result;
        std::vector<int> left;
        std::vector<int> attempts;
        int offered;
    };
    // A busy server (503) or too many requests (429) keeps the item and adds one attempt; a
    // refusal (400) or a local error drops it, and the flush goes on. A missing session or a
    // cancellation stops the flush: the item at hand and those behind it stay without a further
    // attempt. In the row with five items, one is sent, the second hits the missing session, four
    // remain and two were offered.
    for (const Case& c : std::initializer_list<Case>{
             {"refused, busy, sent", 3, {Answer::refused, Answer::busy, Answer::ok}, {1, 1, 1}, {1}, {1}, 3},
             {"429 keeps, 404 drops", 2, {Answer::tooMany, Answer::refused}, {0, 1, 1}, {0}, {1}, 2},
             {"no session on the second of five",
              5,
              {Answer::ok, Answer::noSession},
              {1, 0, 4},
              {1, 2, 3, 4},
              {0, 0, 0, 0},
              2},
             {"cancelled stops", 3, {Answer::busy, Answer::cancelled}, {0, 0, 3}, {0, 1, 2}, {1, 0, 0}, 2},
             {"local error drops and goes on", 3, {Answer::local, Answer::ok, Answer::busy}, {1, 1, 1}, {2}, {1}, 3},
             {"empty queue", 0, {}, {0, 0, 0}, {}, {}, 0},
         }) {
        SCOPED_TRACE(c.name);
        // Without this the new queue would load the items kept by the row before.
        QFile::remove(file());
        auto queue = open();
        fill(*queue, c.items);
        int changes = 0;
        // Subscribed after filling, so only the flush is counted. It reports one change however
        // many items it handled, even for an empty queue.
        queue->changed().subscribe([&] { ++changes; });
        test::LogCapture log;

        EXPECT_EQ(waitFor(queue->flush(send(c.answers))), c.result);
        EXPECT_EQ(numbers(*queue), c.left);
        std::vector<int> attempts;
        for (const QueueItem& item : queue->items())
            attempts.push_back(item.attempts);
        EXPECT_EQ(attempts, c.attempts);
        EXPECT_EQ(script->offered.size(), c.offered);
        EXPECT_EQ(changes, 1);
        // Whatever the outcome, the file must agree with the items in memory, including their
        // attempts.
        EXPECT_EQ(RetryQueue::decode(JSONParser::parse(test::readBytes(file())), {}), queue->items());
        EXPECT_FALSE(log.text().contains(QStringLiteral("secret")));
    }
}

TEST_F(RetryQueueTest, LocalErrorIsLoggedByKindOnly)
{
    auto queue = open();
    fill(*queue, 1);
    test::LogCapture log;
    EXPECT_EQ(waitFor(queue->flush(send({Answer::local}))), (FlushResult{0, 1, 0}));
    // The line names the kind of error and leaves out its message, which contains the request
    // path.
    EXPECT_EQ(log.lines(QStringLiteral("queue.drop")),
              QStringList{QStringLiteral("WARN queue.drop ArgumentException")});
}

// The error ends the flush, but what was sent stays sent: a later flush must not post it again.
TEST_F(RetryQueueTest, UnexpectedErrorCommitsProgressAndRethrows)
{
    auto queue = open();
    fill(*queue, 5);
    // Item 0 is sent, 1 is kept with one attempt, 2 is dropped and 3 meets the error, so 4 is not
    // offered. Items 1, 3 and 4 are left, and 3 is not charged an attempt.
    EXPECT_THROW(waitFor(queue->flush(send({Answer::ok, Answer::busy, Answer::refused, Answer::unexpected}))),
                 std::runtime_error);
    EXPECT_EQ(numbers(*queue), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(queue->items()[0].attempts, 1);
    EXPECT_EQ(queue->items()[1].attempts, 0);
    EXPECT_FALSE(queue->isFlushing());
    // The progress is on disk as well, so a restart would not send item 0 a second time.
    EXPECT_EQ(RetryQueue(file(), clock.wall()).items(), queue->items());

    EXPECT_EQ(waitFor(queue->flush(send())), (FlushResult{3, 0, 0}));
}

TEST_F(RetryQueueTest, SecondFlushCoalescesAndSettledWaits)
{
    auto queue = open();
    fill(*queue, 2);
    RetryQueue::Send first = send({Answer::held});
    // Set before the flush is started, because the flush runs up to the held answer at once.
    script->gate = OneShot<>();
    // The next call of send replaces the fixture's script, and the gate of the first one is still
    // needed.
    std::shared_ptr<Script> held = script;

    QCoro::Task<FlushResult> running = queue->flush(first);
    EXPECT_TRUE(queue->isFlushing());
    // The second flush returns at once, with both items reported as remaining and none offered.
    // Waiting for the first would hang here, since its gate is still closed.
    EXPECT_EQ(waitFor(queue->flush(send())), (FlushResult{0, 0, 2}));
    EXPECT_TRUE(script->offered.isEmpty());

    bool settled = false;
    // The lambda captures nothing and takes references as parameters, because the closure object
    // is gone after this statement while the coroutine is still waiting. Both referenced objects
    // live until the end of the test.
    [](RetryQueue& queue, bool& settled) -> QCoro::Task<> {
        co_await queue.settled();
        settled = true;
    }(*queue, settled);
    // Gives the waiter a chance to resume too early; without it the check below would prove
    // little.
    test::drainEvents();
    EXPECT_FALSE(settled);

    held->gate->setValue();
    EXPECT_EQ(waitFor(std::move(running)), (FlushResult{2, 0, 0}));
    test::drainEvents();
    EXPECT_TRUE(settled);
    // With no flush running, the wait ends right away.
    EXPECT_NO_THROW(waitFor(queue->settled()));
}

TEST_F(RetryQueueTest, ClearDuringAFlushWins)
{
    struct Case {
        const char* name;
        std::initializer_list<Answer> answers; // the first is held until after the clear
    };
    for (const Case& c : std::initializer_list<Case>{
             {"every item sent", {Answer::held}},
             {"items the flush keeps for another attempt", {Answer::held, Answer::busy, Answer::busy}},
             {"items the flush keeps unoffered after a stop", {Answer::held, Answer::noSession}},
         }) {
        SCOPED_TRACE(c.name);
        QFile::remove(file());
        auto queue = open();
        fill(*queue, 3);
        RetryQueue::Send sending = send(c.answers);
        script->gate = OneShot<>();
        QCoro::Task<FlushResult> running = queue->flush(sending);
        // Subscribed after the flush has begun, so the two changes expected below are the clear
        // and the end of the flush.
        int changes = 0;
        queue->changed().subscribe([&] { ++changes; });

        // The clear does not wait for the send that is held. When the flush ends it must not put
        // back the items it meant to keep, neither in memory nor in the file.
        queue->clear();
        script->gate->setValue();
        const FlushResult result = waitFor(std::move(running));
        EXPECT_EQ(result.remaining, 0);
        EXPECT_EQ(queue->count(), 0);
        EXPECT_EQ(test::readBytes(file()), "[]");
        EXPECT_EQ(changes, 2);
    }
}

TEST_F(RetryQueueTest, ItemsEnqueuedDuringAFlushFollowTheKeptOnes)
{
    auto queue = open();
    fill(*queue, 2);
    RetryQueue::Send sending = send({Answer::held, Answer::busy});
    script->gate = OneShot<>();
    QCoro::Task<FlushResult> running = queue->flush(sending);
    queue->enqueue(QStringLiteral("/entries"), JSONValue::object({{QStringLiteral("n"), 7}}));
    script->gate->setValue();
    // Item 0 is sent and 1 is kept. The remaining count of 2 includes item 7, which arrived during
    // the flush and was not offered by it.
    EXPECT_EQ(waitFor(std::move(running)), (FlushResult{1, 0, 2}));
    EXPECT_EQ(numbers(*queue), (std::vector<int>{1, 7}));
}

// Saves made while a flush of a full queue runs are the newest: the cap drops the oldest, never them.
TEST_F(RetryQueueTest, FullQueueKeepsSavesMadeDuringAFlush)
{
    auto queue = open();
    fill(*queue, 300);
    std::deque<Answer> answers(300, Answer::busy);
    answers.front() = Answer::held;
    RetryQueue::Send sending = send();
    // Assigned after send has made the script, since a list of 300 answers cannot be written out
    // as its argument.
    script->answers = answers;
    script->gate = OneShot<>();
    QCoro::Task<FlushResult> running = queue->flush(sending);
    for (int n = 1000; n < 1003; ++n)
        queue->enqueue(QStringLiteral("/entries"), JSONValue::object({{QStringLiteral("n"), n}}));
    script->gate->setValue();

    const FlushResult result = waitFor(std::move(running));
    // Of 300 items one was sent and 299 were kept; with the three new ones that makes 302, so two
    // must go. They do not appear in the dropped count, which stays 0.
    EXPECT_EQ(result, (FlushResult{1, 0, 300}));
    const std::vector<int> left = numbers(*queue);
    ASSERT_EQ(left.size(), 300u);
    EXPECT_EQ(left.front(), 3); // item 0 was sent; 1 and 2 are the oldest and make room
    EXPECT_EQ(std::vector<int>(left.end() - 3, left.end()), (std::vector<int>{1000, 1001, 1002}));
}

// The child half of KilledWhileSavingLeavesACompleteFile: saves in a loop until it is killed.
TEST(RetryQueueCrash, SavesInALoopUntilKilled)
{
    // In an ordinary run the variable is not set and the test skips itself, because its loop has
    // no end.
    const QString path = qEnvironmentVariable("VANTROP_QUEUE_CRASH_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "run by KilledWhileSavingLeavesACompleteFile";
    RetryQueue queue(path);
    // Large bodies make each save take longer, up to some 450 KB for a full queue of 300, so a
    // kill is more likely to land inside one.
    const JSONValue body = JSONValue::object({{QStringLiteral("text"), QString(1500, u'x')}});
    for (int i = 0;; ++i) {
        queue.enqueue(QStringLiteral("/entries"), body);
        // Reported after the first enqueue has returned, so the parent knows that saving has
        // begun. The flush is needed because output to a pipe is buffered.
        if (i == 0) {
            fputs("saving\n", stdout);
            fflush(stdout);
        }
    }
}

// Starts the child that saves into `path` in a loop and kills it at a random moment of its saves.
void killWhileSaving(const QString& path, const QString& stateHome)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VANTROP_QUEUE_CRASH_FILE"), path);
    // Keeps state that the child writes under this standard directory out of the user's home.
    environment.insert(QStringLiteral("XDG_STATE_HOME"), stateHome);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=RetryQueueCrash.SavesInALoopUntilKilled")});
    ASSERT_TRUE(child.waitForStarted(10000));
    bool saving = false;
    // The test framework prints lines of its own first, so lines are read until the expected one
    // appears.
    while (!saving) {
        while (!saving && child.canReadLine())
            saving = child.readLine() == "saving\n";
        if (!saving) {
            ASSERT_TRUE(child.waitForReadyRead(10000)) << "the child did not start saving";
        }
    }
    // A pause of up to 20 milliseconds spreads the kills over different points of a save.
    QThread::usleep(QRandomGenerator::global()->bounded(20000));
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));
    // Confirms that the child died from the kill; a child that had skipped or ended by itself
    // would exit normally and prove nothing.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
}

QStringList temporariesOf(const QString& path)
{
    const QFileInfo info(path);
    return info.absoluteDir().entryList({info.fileName() + QStringLiteral(".tmp-*")}, QDir::Files);
}

TEST(RetryQueueCrash, KilledWhileSavingLeavesACompleteFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("queue.json"));
    // Each child loads the file the last one left and adds to it, so the count may grow up to the
    // limit but must not fall from one round to the next.
    qsizetype previous = 0;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        // A fatal failure in the helper returns only from the helper, so this macro is needed to
        // stop the test as well.
        ASSERT_NO_FATAL_FAILURE(killWhileSaving(path, dir.path()));

        const QByteArray bytes = test::readBytes(path);
        const std::optional<QList<QueueItem>> items = RetryQueue::decode(JSONParser::parse(bytes), {});
        ASSERT_TRUE(items.has_value());
        EXPECT_GE(items->size(), std::max<qsizetype>(previous, 1)); // never cut, never emptied
        previous = items->size();
        // A copy set aside would mean that some child had found the file damaged when it opened
        // it.
        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".bad")));
    }
}

// Saves cut short by a kill leave temporary files with queued bodies in them: opening the queue removes those over a
// minute old, a clear removes every one at once.
TEST(RetryQueueCrash, KilledSavesLeaveNoTemporariesBehind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("queue.json"));
    const auto killUntilLeftovers = [&] {
        // Whether a kill leaves a temporary file is a matter of chance, so rounds are repeated
        // until three exist. After 200 rounds a single one is enough.
        for (int round = 0; round < 200 && temporariesOf(path).size() < 3; ++round)
            ASSERT_NO_FATAL_FAILURE(killWhileSaving(path, dir.path()));
        ASSERT_FALSE(temporariesOf(path).isEmpty());
    };
    ASSERT_NO_FATAL_FAILURE(killUntilLeftovers());
    for (const QString& name : temporariesOf(path)) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Makes the files two minutes old, past the one-minute limit, without waiting.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-120), QFileDevice::FileModificationTime));
    }
    {
        // The block ends this queue before the next children write to the same path.
        RetryQueue queue(path);
        EXPECT_EQ(temporariesOf(path), QStringList());
    }

    // These leftovers keep their recent times, so opening the queue may leave them in place and it
    // is the clear that must remove them.
    ASSERT_NO_FATAL_FAILURE(killUntilLeftovers());
    RetryQueue queue(path);
    queue.clear();
    EXPECT_EQ(temporariesOf(path), QStringList());
    EXPECT_EQ(test::readBytes(path), "[]");
}

} // namespace
} // namespace vantrop
