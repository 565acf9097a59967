/*
 * Runs the library service against a fake server, a real retry queue and a real list of recent
 * saves, and checks what is posted, queued, remembered and thrown. A test first tells the fake
 * transport how to answer, then starts a save or flush and waits for it, then reads the recorded
 * requests and the queue. Queue and recent saves live in JSON files in a temporary folder, so a
 * test can open a second queue on the same file to see what a restart would find. Replies must be
 * enqueued or held before the call that needs them. Bodies are compared as exact bytes once the
 * generated id is replaced, so key order and left-out keys count too.
 */
#include "core/library/LibraryService.h"

#include "core/api/ApiError.h"
#include "core/foundation/Errors.h"
#include "core/foundation/L.h"
#include "core/library/LocalDataOwner.h"

#include "support/AsyncTestHelpers.h"
#include "support/FolderMount.h"
#include "support/ManualClock.h"
#include "support/SignedInApi.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace vantrop {
namespace {

using test::FakeTransport;

// One character but two UTF-16 units in a QString, so a cut by units can fall in the middle of it.
const QString emoji = QStringLiteral("\U0001F600");
const QUuid userId = QUuid::fromString(QStringLiteral("11111111-2222-4333-8444-555555555555"));
// The text form of userId. A flush takes the owner as a string and compares it with the signed-in
// user, so the two constants must keep the same digits.
const QString owner = QStringLiteral("11111111-2222-4333-8444-555555555555");
// Equals 2024-03-09T14:05:07.123 UTC. The expression test expects this instant written out in its
// push body, so changing the number means changing that text too.
constexpr std::chrono::system_clock::time_point wallStart{std::chrono::milliseconds(1709993107123)};

// Tests pass a null id or an empty email on purpose: the id alone is enough to match an owner, and
// a user with neither matches none.
SessionUser user(const QUuid& id, const QString& email)
{
    SessionUser result;
    result.id = id;
    result.email = email;
    return result;
}

// The smallest reply from which a saved entry can be read: an id and an array of categories. The
// array is there even when empty, because a reply without it counts as unreadable.
JSONValue entryReply(const QString& id, JSONValue categories = JSONArray{})
{
    return JSONValue::object({{QStringLiteral("id"), id}, {QStringLiteral("categories"), std::move(categories)}});
}

// Each test gets a fresh fixture, signed in as userId, with its own folder, so no queue or recent
// saves carry over between tests. Within a test they do carry over, which is why the table-driven
// tests clear the queue or count from a starting value.
class LibraryServiceTest : public ::testing::Test {
protected:
    LibraryServiceTest()
    {
        // Signing in is the default because a save without a session goes straight to the queue;
        // tests of the signed-out state clear the session themselves.
        server.sessions->save(Session{QStringLiteral("access-1"), QStringLiteral("refresh-1"),
                                      user(userId, QStringLiteral("a@example.com"))});
    }

    // Takes the path without the API prefix and returns the bodies in the order they were sent. A
    // request is recorded when it goes out, not when it is answered, so a held post already shows
    // up here.
    QList<JSONValue> posted(const QString& path) const
    {
        QList<JSONValue> bodies;
        for (const FakeTransport::Recorded& request : server.transport->requests(ApiClient::apiPrefix + path))
            bodies.append(request.json());
        return bodies;
    }

    // The body as sent, with its generated id checked (a lower-case version-7 UUID) and replaced by "ID".
    static QByteArray withoutId(JSONValue body)
    {
        // In the 8-4-4-4-12 form of a UUID, index 14 is the first digit of the third group (8 + 1
        // + 4 + 1), which holds the version.
        const OptionalRef<QString> id = body.member("id")->stringValue();
        EXPECT_TRUE(id && *id == id->toLower() && !QUuid::fromString(*id).isNull() && id->at(14) == u'7');
        JSONObject object = *body.objectValue();
        // The value comes first and the key second. Swapping in a fixed text lets the rest of the
        // body be compared byte for byte although the id differs on every run.
        object.setValue(JSONValue("ID"), QStringLiteral("id"));
        return JSONValue(object).data();
    }

    // Members are built from top to bottom and destroyed in reverse. The folder must come before
    // the two stores that keep files in it, and the clock, server and stores before the service
    // that is given them.
    QTemporaryDir dir;
    test::ManualClock clock{wallStart};
    test::SignedInApi server;
    RetryQueue queue{dir.filePath(QStringLiteral("queue.json")), clock.wall()};
    RecentSaves recent{dir.filePath(QStringLiteral("recent.json")), clock.wall()};
    LibraryService service{server.api, queue, recent, clock.wall()};
};

// Covers how a text, translation and type become the posted body. A text without a usable type is
// typed by its words: "run" gives word and "take off" gives phrase. The type "x" is not accepted,
// so it falls back to the same rule, while "article" is turned into sentence.
TEST_F(LibraryServiceTest, PlainSaveBodies)
{
    struct Case {
        const char* name;
        QString text;
        std::optional<QString> translation;
        std::optional<QString> type;
        QByteArray body;
    };
    // 2000 units is the most a translation keeps. A text of 2500 is cut to 2000, but 1999 letters
    // followed by the emoji make 2001 units, and a cut at 2000 would leave half a surrogate pair,
    // so only the 1999 letters remain.
    const QByteArray t2000(2000, 't');
    for (const Case& c : std::initializer_list<Case>{
             {"white space collapsed, typed by words", QStringLiteral("  take\n off\t"), std::nullopt, std::nullopt,
              R"({"id":"ID","type":"phrase","text":"take off"})"},
             {"given type kept", QStringLiteral("run"), QStringLiteral("correr"), QStringLiteral("sentence"),
              R"({"id":"ID","type":"sentence","text":"run","translation":"correr"})"},
             {"article is a sentence", QStringLiteral("run"), std::nullopt, QStringLiteral("article"),
              R"({"id":"ID","type":"sentence","text":"run"})"},
             {"blank translation left out", QStringLiteral("run"), QStringLiteral(" \u3000"), QStringLiteral("x"),
              R"({"id":"ID","type":"word","text":"run"})"},
             {"translation cut to 2000", QStringLiteral("run"), QString(2500, u't'), std::nullopt,
              R"({"id":"ID","type":"word","text":"run","translation":")" + t2000 + R"("})"},
             {"cut before a split pair", QStringLiteral("run"), QString(1999, u't') + emoji, std::nullopt,
              R"({"id":"ID","type":"word","text":"run","translation":")" + t2000.first(1999) + R"("})"},
             {"600 units pass", QString(600, u'w'), std::nullopt, std::nullopt,
              R"({"id":"ID","type":"word","text":")" + QByteArray(600, 'w') + R"("})"},
         }) {
        SCOPED_TRACE(c.name);
        server.transport->enqueue(FakeTransport::ok(entryReply(QUuid::createUuid().toString(QUuid::WithoutBraces))));
        waitFor(service.save(c.text, c.translation, c.type));
        // Requests pile up over the loop, so the last one belongs to the current case.
        EXPECT_EQ(withoutId(posted(QStringLiteral("/entries")).last()), c.body);
    }
}

// Texts that are blank or too long must fail before anything is sent or remembered. A plain save
// refuses 601 units, a note 1001 and an expression 301; the first two limits have their accepted
// side, 600 and 1000, tested elsewhere.
TEST_F(LibraryServiceTest, RefusedTextsMakeNoRequest)
{
    struct Case {
        const char* name;
        // A function rather than a task: a QCoro task starts running as soon as it is created, so
        // a table of tasks would start the saves together instead of one per case.
        std::function<QCoro::Task<SaveResult>()> save;
        CoreError error;
    };
    // Shared by the three kinds of save, an expression without a best way included, so they must
    // report an empty text in the same words.
    const CoreError empty = CoreError::invalidArgument(QStringLiteral("Empty text (Parameter 'text')"));
    for (const Case& c : std::initializer_list<Case>{
             {"empty save", [&] { return service.save(QStringLiteral(" \n"), std::nullopt, std::nullopt); }, empty},
             {"601 units", [&] { return service.save(QString(601, u'w'), std::nullopt, std::nullopt); },
              CoreError::invalidOperation(L::text(QStringLiteral("bubble.tooLong")))},
             {"empty note", [&] { return service.quickSave(QString()); }, empty},
             {"1001 units", [&] { return service.quickSave(QString(1001, u'w')); },
              CoreError::invalidOperation(L::text(QStringLiteral("bubble.quickSave.tooLong")))},
             {"empty expression",
              [&] {
                  return service.saveExpression(ExpressionSave{QStringLiteral("q"), {}, {}, {}});
              },
              empty},
             {"301-unit expression",
              [&] {
                  return service.saveExpression(
                      ExpressionSave{QStringLiteral("q"), AskWay{QString(301, u'e'), {}, {}}, {}, {}});
              },
              CoreError::invalidOperation(L::text(QStringLiteral("bubble.tooLong")))},
         }) {
        SCOPED_TRACE(c.name);
        try {
            // The coroutine keeps its exception until it is waited for, so the error comes out
            // here. Reaching the next line means that the text was accepted.
            waitFor(c.save());
            ADD_FAILURE() << "no error";
        } catch (const CoreError& error) {
            EXPECT_EQ(error, c.error);
        }
    }
    // Checked after the loop, so it holds for the refused cases together: one stray request from
    // any of them fails the test.
    EXPECT_TRUE(server.transport->requests().isEmpty());
    EXPECT_TRUE(recent.list().isEmpty());
}

// The accepted side of the note limit, one unit below the refused 1001. The note also enters the
// recent saves under its own type.
TEST_F(LibraryServiceTest, QuickSaveOfExactly1000UnitsIsPosted)
{
    server.transport->enqueue(FakeTransport::ok(entryReply(owner)));
    waitFor(service.quickSave(QString(1000, u'n')));
    EXPECT_EQ(withoutId(posted(QStringLiteral("/entries")).first()),
              R"({"id":"ID","type":"note","text":")" + QByteArray(1000, 'n') + R"("})");
    EXPECT_EQ(recent.list().first().type, QStringLiteral("note"));
}

// Shows which replies give a saved entry. The server has taken the save in each case, so a reply
// that cannot be read leaves the entries unset but is neither an error nor a reason to queue.
TEST_F(LibraryServiceTest, ReadsTheSavedEntries)
{
    // Upper case on purpose: ids are compared as UUIDs, so the letter case of the server's reply
    // must not matter.
    const QString id = QStringLiteral("0190B3C4-5D6E-7F80-9123-456789ABCDEF");
    const QString category = QStringLiteral("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee");
    struct Case {
        const char* name;
        JSONValue reply;
        std::optional<QList<SavedEntry>> saved;
    };
    const QUuid uuid = QUuid::fromString(id);
    for (const Case& c : std::initializer_list<Case>{
             {"entry with a category",
              entryReply(id, JSONArray{JSONValue::object(
                                           {{QStringLiteral("id"), category}, {QStringLiteral("path"), "A / B"}}),
                                       JSONValue::object({{QStringLiteral("id"), category}})}),
              QList<SavedEntry>{
                  {uuid, QStringLiteral("take off"), {{QUuid::fromString(category), QStringLiteral("A / B")}}}}},
             {"categories without path",
              entryReply(id, JSONArray{JSONValue::object({{QStringLiteral("id"), category}})}),
              QList<SavedEntry>{{uuid, QStringLiteral("take off"), {}}}},
             {"no categories", JSONValue::object({{QStringLiteral("id"), id}}), std::nullopt},
             {"categories not an array", entryReply(id, JSONValue::object({})), std::nullopt},
             {"id not a UUID", entryReply(QStringLiteral("42")), std::nullopt},
             {"empty object", JSONValue::object({}), std::nullopt},
             {"no data", JSONValue(), std::nullopt},
         }) {
        SCOPED_TRACE(c.name);
        server.transport->enqueue(FakeTransport::ok(c.reply));
        const SaveResult result = waitFor(service.save(QStringLiteral("take  off"), std::nullopt, std::nullopt));
        EXPECT_EQ(result, (SaveResult{false, c.saved}));
    }
    // Queueing an unreadable reply would post an entry again that the server already has.
    EXPECT_EQ(queue.count(), 0);
}

// Failures that may pass (503, 429, no network, no session) turn a save into a waiting item
// instead of an exception. The caller sees queued set and no entries, and the text still joins the
// recent saves.
TEST_F(LibraryServiceTest, PassingFailuresAreQueued)
{
    struct Case {
        const char* name;
        std::function<void()> failure;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"503", [&] { server.transport->enqueue(FakeTransport::error(503, QStringLiteral("BUSY"))); }},
             {"429", [&] { server.transport->enqueue(FakeTransport::error(429, QStringLiteral("SLOW"))); }},
             {"network", [&] { server.transport->enqueue(FakeTransport::failure()); }},
             {"signed out", [&] { server.sessions->clear(); }},
         }) {
        SCOPED_TRACE(c.name);
        // Drops the item left by the case before, so that the count of 1 below is about this save
        // alone.
        queue.clear();
        c.failure();
        const SaveResult result = waitFor(service.save(QStringLiteral("take off"), QStringLiteral("despegar"), {}));
        EXPECT_EQ(result, (SaveResult{true, std::nullopt}));
        ASSERT_EQ(queue.count(), 1);
        EXPECT_EQ(queue.items().first().path, QStringLiteral("/entries"));
        EXPECT_EQ(withoutId(queue.items().first().body),
                  R"({"id":"ID","type":"phrase","text":"take off","translation":"despegar"})");
        EXPECT_EQ(recent.list().first().text, QStringLiteral("take off"));
    }
}

// A save started in the background: its outcome once it ends.
struct Started {
    // Set after the result or the error, so a test that sees it true can read the outcome. Exactly
    // one of the other two is filled by then.
    bool done = false;
    std::optional<SaveResult> result;
    std::exception_ptr error;
};

// Both parameters are taken by value so that the coroutine frame owns them. A reference could
// dangle once start() has returned while the save is still waiting for the server.
QCoro::Task<> runSave(QCoro::Task<SaveResult> save, std::shared_ptr<Started> started)
{
    try {
        started->result = co_await save;
    } catch (...) {
        // Nobody waits for this task, so an exception left in it would go unseen; it is kept for
        // the test to look at.
        started->error = std::current_exception();
    }
    started->done = true;
}

std::shared_ptr<Started> start(QCoro::Task<SaveResult> save)
{
    auto started = std::make_shared<Started>();
    runSave(std::move(save), started); // the frame ends itself
    return started;
}

// While the server has not answered, the post is in the queue's file (a start after a crash finds it there) but no
// item a flush would send; the answer then takes it out of the file, or keeps it as a waiting item.
TEST_F(LibraryServiceTest, APostUnderWayIsInTheFileUntilTheServerAnswers)
{
    struct Case {
        const char* name;
        FakeTransport::Answer answer;
        bool waits; // kept as a waiting item
        // A refusal reaches the caller as an exception, and the post leaves the file without
        // becoming a waiting item.
        bool throws;
    };
    const QString file = dir.filePath(QStringLiteral("queue.json"));
    for (const Case& c : std::initializer_list<Case>{
             {"sent", FakeTransport::ok(entryReply(QStringLiteral("e-1"))), false, false},
             {"refused", FakeTransport::error(422, QStringLiteral("INVALID")), false, true},
             {"503", FakeTransport::error(503, QStringLiteral("BUSY")), true, false},
             {"no network", FakeTransport::failure(), true, false},
         }) {
        SCOPED_TRACE(c.name);
        queue.clear();
        // Earlier cases have posted to the same path, so the start of this post is seen as growth
        // beyond this number.
        const qsizetype before = posted(QStringLiteral("/entries")).size();
        // The request is recorded at once, but its answer is withheld until the returned function
        // is called. That opens the gap in which the file is inspected.
        const FakeTransport::Release answer = server.transport->hold(QStringLiteral("/api/v1/entries"), c.answer);
        const std::shared_ptr<Started> save = start(service.save(QStringLiteral("boarding pass"), {}, {}));
        ASSERT_TRUE(test::runUntil([&] { return posted(QStringLiteral("/entries")).size() > before; }));

        // A second queue on the same file reads what a restarted program would. It must be opened
        // before the answer is released, since a sent post is then removed.
        const RetryQueue afterCrash(file, clock.wall());
        ASSERT_EQ(afterCrash.count(), 1);
        EXPECT_EQ(afterCrash.items().first().path, QStringLiteral("/entries"));
        // The whole body must match, generated id included, so a post repeated after a crash
        // carries the id of the first attempt.
        EXPECT_EQ(afterCrash.items().first().body, posted(QStringLiteral("/entries")).last());
        EXPECT_EQ(queue.count(), 0);

        answer();
        ASSERT_TRUE(test::runUntil([&] { return save->done; }));
        EXPECT_EQ(bool(save->error), c.throws);
        // After a refusal there is no result at all, so the left operand makes this false instead
        // of reading an empty optional.
        EXPECT_EQ(save->result && save->result->queued, c.waits);
        EXPECT_EQ(queue.count(), c.waits ? 1 : 0);
        // The file is read again because memory and disk must agree: a leftover here would be sent
        // once more after the next start.
        EXPECT_EQ(RetryQueue(file, clock.wall()).count(), c.waits ? 1 : 0);
    }
}

// A flush while a post is under way sends the waiting items only: the post is not sent twice.
TEST_F(LibraryServiceTest, AFlushLeavesAPostUnderWayAlone)
{
    // Put in directly, so it is a waiting item from the start, unlike the save below, which is
    // still under way.
    queue.enqueue(QStringLiteral("/entries"), JSONValue::object({{QStringLiteral("text"), "waiting"}}));
    const FakeTransport::Release answer =
        server.transport->hold(QStringLiteral("/api/v1/entries"), FakeTransport::ok(entryReply(QStringLiteral("e-1"))));
    const std::shared_ptr<Started> save = start(service.save(QStringLiteral("under way"), {}, {}));
    ASSERT_TRUE(test::runUntil([&] { return posted(QStringLiteral("/entries")).size() == 1; }));
    // The hold is used up by the post under way, so the flush's post to the same path gets this
    // reply and can finish while the first is still held.
    server.transport->enqueue(FakeTransport::ok());
    // One item sent and none left: the post under way is not counted as remaining either.
    EXPECT_EQ(waitFor(service.flush(owner)), (FlushResult{1, 0, 0}));
    answer();
    ASSERT_TRUE(test::runUntil([&] { return save->done; }));
    QStringList texts;
    for (const JSONValue& body : posted(QStringLiteral("/entries")))
        texts.append(body.member("text")->stringValue().value_or(QString()));
    // Each text appears once, in the order sent. A flush that also took the post under way would
    // add a second "under way".
    EXPECT_EQ(texts, (QStringList{QStringLiteral("under way"), QStringLiteral("waiting")}));
    EXPECT_EQ(RetryQueue(dir.filePath(QStringLiteral("queue.json")), clock.wall()).count(), 0);
}

// On a disk that refuses the queue's file, a save that must wait fails with the text that says nothing was kept,
// and nothing waits in memory either; one the server takes is saved.
TEST_F(LibraryServiceTest, ASaveTheQueueCannotKeepFailsSayingSo)
{
    struct Case {
        const char* name;
        test::FolderMount::Kind disk;
        FakeTransport::Answer answer;
        bool fails;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"read-only, 503", test::FolderMount::Kind::readOnly, FakeTransport::error(503, QStringLiteral("BUSY")),
              true},
             {"full disk, no network", test::FolderMount::Kind::tmpfs, FakeTransport::failure(), true},
             {"read-only, sent", test::FolderMount::Kind::readOnly,
              FakeTransport::ok(entryReply(QStringLiteral("e-1"))), false},
         }) {
        SCOPED_TRACE(c.name);
        std::string why;
        // Mounted over the fixture's folder, so the queue meets the restricted disk at its usual
        // path. The mount object is held for one turn of the loop, as each case needs a different
        // disk.
        const std::unique_ptr<test::FolderMount> mount = test::FolderMount::make(c.disk, dir.path(), why, 64 * 1024);
        // Where mounting is not possible the whole test is skipped with the reason, not just this
        // case.
        if (!mount)
            GTEST_SKIP() << why;
        // A new tmpfs still has its 64 KiB free, so a filler file has to use up the space first.
        // The read-only disk refuses writes without it.
        if (c.disk == test::FolderMount::Kind::tmpfs) {
            ASSERT_TRUE(test::FolderMount::fill(dir.filePath(QStringLiteral("filler"))));
        }
        server.transport->enqueue(c.answer);
        try {
            const SaveResult result = waitFor(service.save(QStringLiteral("gate number"), {}, {}));
            EXPECT_FALSE(c.fails);
            EXPECT_FALSE(result.queued);
        } catch (const CoreError& error) {
            EXPECT_TRUE(c.fails);
            EXPECT_EQ(error.text(), L::text(QStringLiteral("snack.saveNotKept")));
        }
        // An item kept only in memory would be lost at exit although the user was told that
        // nothing was kept.
        EXPECT_EQ(queue.count(), 0);
    }
}

// The counterpart of the passing failures: a 422 would be refused again on each retry, so it is
// thrown and leaves no trace in the queue or the recent saves.
TEST_F(LibraryServiceTest, RefusalsReachTheCallerAndAreNotQueued)
{
    server.transport->enqueue(FakeTransport::error(422, QStringLiteral("INVALID")));
    EXPECT_THROW(waitFor(service.save(QStringLiteral("word"), std::nullopt, std::nullopt)), ApiError);
    EXPECT_EQ(queue.count(), 0);
    EXPECT_TRUE(recent.list().isEmpty());
}

TEST_F(LibraryServiceTest, SignedOutQuickSaveIsSentAfterSignIn)
{
    server.sessions->clear();
    EXPECT_EQ(waitFor(service.quickSave(QStringLiteral("note"))).queued, true);
    // Only the id matches the owner here; the email is empty, and the flush still accepts the
    // account.
    server.sessions->save(Session{QStringLiteral("a"), QStringLiteral("r"), user(userId, QString())});
    server.transport->enqueue(FakeTransport::ok());
    EXPECT_EQ(waitFor(service.flush(owner)), (FlushResult{1, 0, 0}));
    EXPECT_EQ(withoutId(posted(QStringLiteral("/entries")).first()), R"({"id":"ID","type":"note","text":"note"})");
}

// A related save makes three requests: the parent entry, the child entry and the link between
// them. Offline they become three queue items in that order, so a later flush creates both entries
// before it links them.
TEST_F(LibraryServiceTest, RelatedSaveOfflineQueuesLinkedIds)
{
    // One failure per request: the later two are still tried after the first has failed. The true
    // result means that something was queued.
    for (int i = 0; i < 3; ++i)
        server.transport->enqueue(FakeTransport::failure());
    EXPECT_TRUE(waitFor(service.saveRelated(QStringLiteral(" big "), QStringLiteral("word"), QStringLiteral("large"),
                                            QStringLiteral("synonym"))));
    ASSERT_EQ(queue.count(), 3);
    const QString parentId = *queue.items()[0].body.member("id")->stringValue();
    const QString childId = *queue.items()[1].body.member("id")->stringValue();
    EXPECT_EQ(withoutId(queue.items()[0].body), R"({"id":"ID","type":"word","text":"big"})");
    EXPECT_EQ(withoutId(queue.items()[1].body), R"({"id":"ID","type":"synonym","text":"large"})");
    // The server has given no ids yet, so the link is built from the generated ids of the two
    // queued entries. This works only because those bodies carry their ids with them.
    EXPECT_EQ(queue.items()[2].path, QStringLiteral("/entries/") + parentId + QStringLiteral("/links"));
    EXPECT_EQ(queue.items()[2].body.data(), R"([{"childId":")" + childId.toUtf8() + R"(","relation":"related"}])");
    // The child is saved last and so comes first in the list. Its own time is put into the
    // expected value, which limits the comparison to text and type.
    EXPECT_EQ(recent.list().first(),
              (RecentSave{QStringLiteral("large"), QStringLiteral("synonym"), recent.list().first().savedAt}));
}

// When the server answers, its ids replace the generated ones in the link. They arrive in upper
// case and are written in lower case, both in the path and in the body.
TEST_F(LibraryServiceTest, RelatedSaveLinksTheServersIds)
{
    server.transport->enqueue(FakeTransport::ok(entryReply(QStringLiteral("AAAAAAAA-0000-4000-8000-000000000001"))));
    server.transport->enqueue(FakeTransport::ok(entryReply(QStringLiteral("AAAAAAAA-0000-4000-8000-000000000002"))));
    server.transport->enqueue(FakeTransport::ok());
    EXPECT_FALSE(waitFor(service.saveRelated(QStringLiteral("big"), QStringLiteral("word"), QStringLiteral("large"),
                                             QStringLiteral("word"))));
    EXPECT_EQ(posted(QStringLiteral("/entries/aaaaaaaa-0000-4000-8000-000000000001/links")).first().data(),
              R"([{"childId":"aaaaaaaa-0000-4000-8000-000000000002","relation":"related"}])");
    EXPECT_THROW(waitFor(service.saveRelated(QStringLiteral(" "), {}, QStringLiteral("x"), {})), CoreError);
}

TEST_F(LibraryServiceTest, ListenListSendsTheFirstEightNonBlankTexts)
{
    // With nothing but blank texts there is nothing to send, and false says that nothing was
    // queued either.
    EXPECT_FALSE(waitFor(service.markListen({QStringLiteral(" "), QString()})));
    EXPECT_TRUE(server.transport->requests().isEmpty());

    // The blank text in front must not use up one of the eight places. Of the ten that follow, t0
    // to t7 are sent, trimmed, and t8 and t9 are dropped.
    QStringList texts{QStringLiteral(" \t")};
    for (int i = 0; i < 10; ++i)
        texts.append(QStringLiteral(" t%1 ").arg(i));
    server.transport->enqueue(FakeTransport::ok());
    EXPECT_FALSE(waitFor(service.markListen(texts)));
    EXPECT_EQ(posted(QStringLiteral("/entries/listen")).first().data(),
              R"({"texts":["t0","t1","t2","t3","t4","t5","t6","t7"]})");
    EXPECT_TRUE(recent.list().isEmpty());
}

// Waiting items belong to the account that made them. Unless the signed-in user matches the
// recorded owner, nothing is sent and both items are reported as left.
TEST_F(LibraryServiceTest, FlushSendsOnlyForTheOwner)
{
    struct Case {
        const char* name;
        std::optional<QString> owner;
        std::optional<SessionUser> signedIn; // none: signed out
        FlushResult result;
        qsizetype requests;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"owner signed in", owner, user(userId, QString()), {2, 0, 0}, 2},
             {"another account", QStringLiteral("email:b@example.com"), user(userId, QString()), {0, 0, 2}, 0},
             {"no owner recorded", std::nullopt, user(userId, QString()), {0, 0, 2}, 0},
             {"unknown user", QStringLiteral("email:"), user(QUuid(), QString()), {0, 0, 2}, 0},
             {"signed out", owner, std::nullopt, {0, 0, 2}, 0},
         }) {
        SCOPED_TRACE(c.name);
        queue.clear();
        queue.enqueue(QStringLiteral("/entries"), JSONValue(1));
        queue.enqueue(QStringLiteral("/entries"), JSONValue(2));
        if (c.signedIn)
            server.sessions->save(Session{QStringLiteral("a"), QStringLiteral("r"), *c.signedIn});
        else
            server.sessions->clear();
        const qsizetype before = server.transport->requests().size();
        for (qsizetype i = 0; i < c.requests; ++i)
            server.transport->enqueue(FakeTransport::ok());
        EXPECT_EQ(waitFor(service.flush(c.owner)), c.result);
        // Counted as a difference because requests from earlier cases stay recorded.
        EXPECT_EQ(server.transport->requests().size() - before, c.requests);
    }
}

// The owner must be checked again before each item, not just once at the start, or the second item
// would go to another person's account.
TEST_F(LibraryServiceTest, FlushStopsWhenTheAccountChangesMidway)
{
    queue.enqueue(QStringLiteral("/entries"), JSONValue(1));
    queue.enqueue(QStringLiteral("/entries"), JSONValue(2));
    const FakeTransport::Release release =
        server.transport->hold(ApiClient::apiPrefix + QStringLiteral("/entries"), FakeTransport::ok());
    // The task runs at once up to the held first post. The account is then changed while that post
    // is open, and only afterwards is the answer released.
    QCoro::Task<FlushResult> flushing = service.flush(owner);
    server.sessions->save(
        Session{QStringLiteral("b"), QStringLiteral("r2"), user(QUuid::createUuid(), QStringLiteral("b@example.com"))});
    release();
    // The first item was on its way before the change and counts as sent; the second stays in the
    // queue.
    EXPECT_EQ(waitFor(std::move(flushing)), (FlushResult{1, 0, 1}));
    EXPECT_EQ(server.transport->requests().size(), 1);
}

// An expression is saved as an entry, with the question as its translation, followed by a push of
// its analysis. Offline both are queued, the entry first, and the push refers to the entry by its
// generated id.
TEST_F(LibraryServiceTest, ExpressionSaveOfflineQueuesEntryAndPush)
{
    server.transport->enqueue(FakeTransport::failure());
    server.transport->enqueue(FakeTransport::failure());
    const ExpressionSave expression{
        QStringLiteral("how to say thanks"),
        AskWay{QStringLiteral("Thanks  a lot"), QStringLiteral("casual"), {}},
        {AskWay{QStringLiteral("thanks a lot!"), {}, {}},
         AskWay{QStringLiteral("Many thanks indeed"), QStringLiteral("t"), QStringLiteral("n")}},
        QStringLiteral("  Use it with friends. ")};
    EXPECT_EQ(waitFor(service.saveExpression(expression)), (SaveResult{true, std::nullopt}));
    ASSERT_EQ(queue.count(), 2);
    EXPECT_EQ(
        withoutId(queue.items()[0].body),
        R"({"id":"ID","type":"expression","text":"Thanks a lot","translation":"how to say thanks","source":"ask"})");
    EXPECT_EQ(queue.items()[1].path, QStringLiteral("/sync/push"));
    const QByteArray entryId = queue.items()[0].body.member("id")->stringValue()->toUtf8();
    // The sections travel as a JSON text inside a JSON string, hence the escaped quotes. Both
    // times come from the test clock and are written with seven fraction digits, so 123
    // milliseconds become .1230000.
    EXPECT_EQ(
        queue.items()[1].body.data(),
        R"({"aiAnalyses":[{"entryId":")" + entryId +
            R"(","sections":"{\"best_tag\":\"casual\",\"answer\":\"Use it with friends.\",\"other_ways\":[{\"english\":\"Many thanks indeed\",\"tag\":\"t\",\"note\":\"n\"}]}",)"
            R"("schemaVersion":"1.0","analyzedAt":"2024-03-09T14:05:07.1230000+00:00","updatedAt":"2024-03-09T14:05:07.1230000+00:00"}]})");
    EXPECT_EQ(recent.list().first().type, QStringLiteral("expression"));
}

// Another way is kept when at least two words differ from the best way, counting words on either
// side and ignoring case and punctuation. "thanks a lot mate" adds one and is dropped; "thanks a
// bunch" loses "lot" and gains "bunch", which makes two.
TEST_F(LibraryServiceTest, OtherWaysNeedTwoDifferentWords)
{
    struct Case {
        const char* name;
        const char* english;
        bool chosen;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"same words", "Thanks, a LOT", false},
             {"one word more", "thanks a lot mate", false},
             {"two words more", "thanks a lot my friend", true},
             {"no words", "谢谢", true},
             {"one word swapped", "thanks a bunch", true},
         }) {
        SCOPED_TRACE(c.name);
        const ExpressionSave expression{{},
                                        AskWay{QStringLiteral("thanks a lot"), {}, {}},
                                        {AskWay{QString::fromUtf8(c.english), {}, {}}},
                                        std::nullopt};
        EXPECT_EQ(expression.answerSections().contains(QStringLiteral("other_ways")), c.chosen);
    }
    // With no tag, no other ways and a blank answer the sections hold no keys at all, rather than
    // keys with empty values.
    const ExpressionSave bare{{}, AskWay{QStringLiteral("thanks"), {}, {}}, {}, QStringLiteral(" ")};
    EXPECT_EQ(JSONValue(bare.answerSections()).text(), QStringLiteral("{}"));
}

TEST_F(LibraryServiceTest, PushSkippedFiresForAPositiveCount)
{
    struct Case {
        const char* name;
        JSONValue reply;
        std::vector<int> fired;
    };
    std::vector<int> fired;
    // Subscribed once, before the loop; fired is emptied for each case, so a late or doubled
    // signal would show up in the comparison.
    service.pushSkipped().subscribe([&](int count) { fired.push_back(count); });
    for (const Case& c : std::initializer_list<Case>{
             {"three", JSONValue::object({{QStringLiteral("skipped"), 3}}), {3}},
             {"zero", JSONValue::object({{QStringLiteral("skipped"), 0}}), {}},
             {"absent", JSONValue::object({}), {}},
             {"text", JSONValue::object({{QStringLiteral("skipped"), "3"}}), {}},
         }) {
        SCOPED_TRACE(c.name);
        fired.clear();
        server.transport->enqueue(FakeTransport::ok(c.reply));
        EXPECT_FALSE(waitFor(service.pushAnalyses(JSONArray{})));
        EXPECT_EQ(fired, c.fired);
    }
}

// Each mark becomes an entry in list order, then one push carries the analyses. "plane", without
// sections and with its first flag set, gets an entry but no record, so three entries lead to two
// records.
TEST_F(LibraryServiceTest, MarksSavePushesAnalysesOfNewTerms)
{
    const QList<MarkItem> marks{
        {QStringLiteral("take off"), QStringLiteral("phrase"), QStringLiteral("despegar"), QStringLiteral(""),
         JSONValue::object({{QStringLiteral("meaning"), "x"}, {QStringLiteral("citation"), "old"}}), false, true},
        {QStringLiteral("plane"), QStringLiteral("word"), std::nullopt, QStringLiteral("/pleɪn/"), std::nullopt, true,
         false},
        {QStringLiteral("gate"), QStringLiteral("word"), std::nullopt, std::nullopt, JSONValue(JSONArray{}), false,
         false},
    };
    // Replies are used in order: three entries numbered 1 to 3, then the push. The numbers show
    // below which entry a record points to.
    for (int i = 1; i <= 3; ++i)
        server.transport->enqueue(
            FakeTransport::ok(entryReply(QStringLiteral("AAAAAAAA-0000-4000-8000-00000000000%1").arg(i))));
    server.transport->enqueue(FakeTransport::ok(JSONValue::object({})));
    const SaveResult result = waitFor(service.saveMarks(QStringLiteral("The plane takes off"), QStringLiteral(" "),
                                                        marks, std::nullopt, std::nullopt));
    const QList<JSONValue> entries = posted(QStringLiteral("/entries"));
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(withoutId(entries[0]),
              R"({"id":"ID","type":"phrase","text":"take off","translation":"despegar","listen":true})");
    EXPECT_EQ(withoutId(entries[1]), R"({"id":"ID","type":"word","text":"plane","phonetic":"/pleɪn/"})");
    const JSONValue push = posted(QStringLiteral("/sync/push")).first();
    const JSONArray& records = *push.member("aiAnalyses")->arrayValue();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].member("entryId")->stringValue(), QStringLiteral("aaaaaaaa-0000-4000-8000-000000000001"));
    // The citation passed to the save replaces the "old" one and is kept as given, even though it
    // is a single space.
    EXPECT_EQ(records[0].member("sections")->stringValue(), QStringLiteral(R"({"meaning":"x","citation":" "})"));
    // The sections of "gate" are an array, not an object, so nothing is taken from them and the
    // record holds the citation alone.
    EXPECT_EQ(records[1].member("sections")->stringValue(), QStringLiteral(R"({"citation":" "})"));
    ASSERT_TRUE(result.saved.has_value());
    EXPECT_EQ(result.saved->size(), 3);
    EXPECT_EQ(recent.list().first().text, QStringLiteral("gate"));
}

// With no marks the text itself is saved, cleaned like any plain save. The citation "c" has no
// analysis to go into, so no push follows.
TEST_F(LibraryServiceTest, MarksSaveWithoutMarksIsAPlainSave)
{
    server.transport->enqueue(FakeTransport::ok(entryReply(owner)));
    waitFor(service.saveMarks(QStringLiteral(" a  b "), QStringLiteral("c"), {}, std::nullopt, std::nullopt));
    EXPECT_EQ(withoutId(posted(QStringLiteral("/entries")).first()), R"({"id":"ID","type":"phrase","text":"a b"})");
    EXPECT_TRUE(posted(QStringLiteral("/sync/push")).isEmpty());
}

// A distilled item's meaning serves as the translation only when it is a string: "m" is used, the
// number 3 is not, though the sections still carry it. The sentence item gets no citation, while
// the two word items do.
TEST_F(LibraryServiceTest, DistillSaveSections)
{
    const QList<DistillItem> items{
        {QStringLiteral("A long sentence here."), QStringLiteral("sentence"),
         JSONValue::object({{QStringLiteral("meaning"), "m"}}), false},
        {QStringLiteral("word"), QStringLiteral("word"), JSONValue::object({{QStringLiteral("meaning"), 3}}), true},
        {QStringLiteral("list"), QStringLiteral("word"), JSONValue(JSONArray{1}), false},
    };
    // Three entries and one push. The shared id does no harm, since only the sections of the
    // records are compared.
    for (int i = 0; i < 4; ++i)
        server.transport->enqueue(FakeTransport::ok(entryReply(owner)));
    waitFor(service.saveDistilled(items, QStringLiteral("the text")));
    const QList<JSONValue> entries = posted(QStringLiteral("/entries"));
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(withoutId(entries[0]),
              R"({"id":"ID","type":"sentence","text":"A long sentence here.","translation":"m"})");
    EXPECT_EQ(withoutId(entries[1]), R"({"id":"ID","type":"word","text":"word","listen":true})");
    const JSONValue push = posted(QStringLiteral("/sync/push")).first();
    const JSONArray& records = *push.member("aiAnalyses")->arrayValue();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].member("sections")->stringValue(), QStringLiteral(R"({"meaning":"m"})"));
    EXPECT_EQ(records[1].member("sections")->stringValue(), QStringLiteral(R"({"meaning":3,"citation":"the text"})"));
    EXPECT_EQ(records[2].member("sections")->stringValue(), QStringLiteral(R"({"citation":"the text"})"));

    // An empty list gives an empty set of entries, not an unset one, and sends nothing: the
    // request count stays at the four from above.
    EXPECT_EQ(waitFor(service.saveDistilled({}, std::nullopt)), (SaveResult{false, QList<SavedEntry>()}));
    EXPECT_EQ(server.transport->requests().size(), 4);
}

// A single entry is returned only when exactly one was saved; two entries, none, or a queued save
// give nothing.
TEST(LibraryRecords, SingleEntryAndEquality)
{
    const SavedEntry entry{QUuid::createUuid(), QStringLiteral("a"), {}};
    EXPECT_EQ((SaveResult{false, QList<SavedEntry>{entry}}).singleEntry(), entry);
    EXPECT_EQ((SaveResult{false, QList<SavedEntry>{entry, entry}}).singleEntry(), std::nullopt);
    EXPECT_EQ((SaveResult{false, QList<SavedEntry>{}}).singleEntry(), std::nullopt);
    EXPECT_EQ((SaveResult{true, std::nullopt}).singleEntry(), std::nullopt);

    // The two texts are the same word, once with a composed letter and once with a combining
    // accent, and must compare equal. The numbers 1 and 1.0 are equal as well, but the text "1" is
    // not.
    MarkItem a{QStringLiteral("caf\u00E9"), QStringLiteral("word"), {}, {}, JSONValue(1), false, false};
    MarkItem b{QStringLiteral("cafe\u0301"), QStringLiteral("word"), {}, {}, JSONValue(1.0), false, false};
    EXPECT_EQ(a, b);
    b.sections = JSONValue("1");
    EXPECT_NE(a, b);
    // An answer that is absent and one that is an empty string are different values.
    EXPECT_NE((ExpressionSave{{}, {}, {}, std::nullopt}), (ExpressionSave{{}, {}, {}, QString()}));
}

} // namespace
} // namespace vantrop
