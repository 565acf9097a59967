/*
 * Talks to the loopback receiver over real local sockets and compares its answers, in places byte
 * for byte. The receiver listens as soon as it is started but reads connections only while a wait
 * is running. A wait ends with the first accepted request, or by timeout, cancellation, `stop` or
 * destruction, and the receiver is then finished, so a test that needs another wait starts a new
 * one. Receiver and test share one event loop, so after a peer sends something, `drainEvents`,
 * `waitClosed` or `waitFor` has to run before a result can be seen.
 */
#include "core/account/LoopbackReceiver.h"

#include "core/foundation/Errors.h"
#include "support/AsyncTestHelpers.h"
#include "support/LoopbackHttpServer.h"
#include "support/LoopbackPeer.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace vantrop {
namespace {

using test::LoopbackHttpServer;

// Whole answers are compared with this text, so the order and spelling of the headers count. `%1`
// stands for the body length.
const QByteArray headers = "Content-Type: text/html; charset=utf-8\r\nContent-Length: %1\r\nCache-Control: "
                           "no-store\r\nReferrer-Policy: no-referrer\r\nContent-Security-Policy: default-src 'none'; "
                           "style-src 'unsafe-inline'\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n";

// `replace` changes the array it is called on, so it works on a copy of `headers`. With a length
// of 0 the line reads `Content-Length: 0`.
QByteArray answerHead(const char* status, qsizetype length)
{
    return "HTTP/1.1 " + QByteArray(status) + "\r\n" + QByteArray(headers).replace("%1", QByteArray::number(length));
}

using Peer = test::LoopbackPeer;

// The title holds a character that takes three bytes in UTF-8, so a length counted in characters
// would come out too small.
LoopbackPage pageFor(const LoopbackRequest& request)
{
    return LoopbackPage{QStringLiteral("Done \u4E2D"), request.path};
}

class LoopbackReceiverTest : public ::testing::Test {
protected:
    std::unique_ptr<LoopbackReceiver> receiver = LoopbackReceiver::start();

    // With the default empty `accepts`, the first GET for `/apple` ends the wait.
    QCoro::Task<LoopbackRequest> wait(std::chrono::milliseconds timeout = 10s, LoopbackReceiver::Accepts accepts = {},
                                      std::stop_token stop = {})
    {
        return receiver->receive(QStringLiteral("/apple"), pageFor, timeout, std::move(accepts), stop);
    }

    // Whether a new connection to the port is still accepted.
    bool listening()
    {
        // The system completes connections to a listening socket by itself, so this blocking probe
        // needs no turn of the event loop.
        QTcpSocket probe;
        probe.connectToHost(QHostAddress(QHostAddress::LocalHost), receiver->port());
        return probe.waitForConnected(1000);
    }
};

TEST_F(LoopbackReceiverTest, HeldPreConnectionIsReadOnceTheWaitBeginsAndAnswered)
{
    ASSERT_GT(receiver->port(), 0);
    Peer early(receiver->port());
    ASSERT_TRUE(early.connected());
    early.send("GET /apple?code=a%2Fb&state=s HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    // Gives the receiver the chance to answer too early; without it the check below would prove
    // nothing.
    test::drainEvents();
    EXPECT_TRUE(early.received().isEmpty()); // held, unread, until the wait begins

    auto task = wait();
    ASSERT_TRUE(early.waitClosed());
    const LoopbackRequest request = waitFor(std::move(task));
    // Query values arrive decoded: `a%2Fb` becomes `a/b`.
    EXPECT_EQ(request, (LoopbackRequest{QStringLiteral("/apple"), {{"code", "a/b"}, {"state", "s"}}}));

    const QByteArray body = pageFor(request).html().toUtf8();
    EXPECT_GT(body.size(), pageFor(request).html().size()); // the length counts UTF-8 bytes
    EXPECT_EQ(early.received(), answerHead("200 OK", body.size()) + body);
    // The accepted request also closes the port.
    EXPECT_FALSE(listening());
}

TEST_F(LoopbackReceiverTest, OtherRequestsGet404AndTheWaitGoesOn)
{
    auto task = wait();
    struct Case {
        const char* name;
        QByteArray request;
    };
    // The path must match exactly, including case and the trailing slash, and the method must be
    // GET. Input that is not HTTP gets the same 404 as a wrong path.
    const std::vector<Case> cases{
        {"favicon", "GET /favicon.ico HTTP/1.1\r\n\r\n"},
        {"other case", "GET /Apple HTTP/1.1\r\n\r\n"},
        {"trailing slash", "GET /apple/ HTTP/1.1\r\n\r\n"},
        {"POST", "POST /apple HTTP/1.1\r\nContent-Length: 0\r\n\r\n"},
        {"not HTTP", "hello\r\n\r\n"},
        {"no request line at all", "\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Peer peer(receiver->port());
        peer.send(c.request);
        ASSERT_TRUE(peer.waitClosed());
        EXPECT_EQ(peer.received(), answerHead("404 Not Found", 0));
    }
    Peer browser(receiver->port());
    browser.send("GET /apple?x=1 HTTP/1.1\r\n\r\n");
    // This is still the wait started before the loop, so none of the refused requests ended it.
    EXPECT_EQ(waitFor(std::move(task)), (LoopbackRequest{QStringLiteral("/apple"), {{"x", "1"}}}));
    ASSERT_TRUE(browser.waitClosed());
    EXPECT_EQ(browser.statusLine(), "HTTP/1.1 200 OK");
}

TEST_F(LoopbackReceiverTest, ReadsARequestInPiecesAndAnswersAPeerThatStoppedSending)
{
    auto task = wait();
    Peer slow(receiver->port());
    // The cuts fall inside the path, inside the version and between `\r` and `\n`. After the last
    // piece the Host line is complete, but the blank line that ends the head is still to come.
    for (const QByteArray& piece :
         {QByteArray("GET /ap"), QByteArray("ple?a=1 HT"), QByteArray("TP/1.1\r\nHost: x\r"), QByteArray("\n")}) {
        slow.send(piece);
        test::drainEvents();
        EXPECT_TRUE(slow.received().isEmpty());
    }
    slow.send("\r\n");
    EXPECT_EQ(waitFor(std::move(task)).query.value(QStringLiteral("a")), QStringLiteral("1"));
    ASSERT_TRUE(slow.waitClosed());
    EXPECT_EQ(slow.statusLine(), "HTTP/1.1 200 OK");

    // No blank line, but the peer is done sending: answered from what arrived.
    receiver = LoopbackReceiver::start();
    // The first receiver is finished after its wait, so this one runs on a new receiver.
    auto second = wait();
    Peer halfClosed(receiver->port());
    halfClosed.send("GET /apple?b=2 HTTP/1.1\r\n");
    // Closes the sending direction alone; the peer can still read the answer.
    halfClosed.finishSending();
    EXPECT_EQ(waitFor(std::move(second)).query.value(QStringLiteral("b")), QStringLiteral("2"));
}

TEST_F(LoopbackReceiverTest, OversizedHeadIsAnswered431AndClosed)
{
    auto task = wait();
    Peer endless(receiver->port());
    // Four times the limit and no line end: the answer has to come without waiting for the head to
    // finish.
    endless.send("GET /apple HTTP/1.1\r\nX-Fill: " + QByteArray(LoopbackReceiver::maxHeadBytes * 4, 'a'));
    ASSERT_TRUE(endless.waitClosed());
    EXPECT_EQ(endless.received(), answerHead("431 Request Header Fields Too Large", 0));

    // A head of exactly the limit is still read.
    Peer big(receiver->port());
    const QByteArray start = "GET /apple?c=3 HTTP/1.1\r\nX-Fill: ";
    // The final 4 bytes are `\r\n\r\n`, which count towards the limit. `start` is 33 bytes, so the
    // filler is the limit minus 37.
    big.send(start + QByteArray(LoopbackReceiver::maxHeadBytes - start.size() - 4, 'b') + "\r\n\r\n");
    EXPECT_EQ(waitFor(std::move(task)).query.value(QStringLiteral("c")), QStringLiteral("3"));
}

TEST_F(LoopbackReceiverTest, ManyIdleConnectionsCloseTheOldest)
{
    std::vector<std::unique_ptr<Peer>> idle;
    // `<=` opens one connection more than allowed, which forces out exactly one, the first.
    for (int i = 0; i <= LoopbackReceiver::maxConnections; ++i) {
        idle.push_back(std::make_unique<Peer>(receiver->port()));
        // Lets the receiver take in each connection before the next, so that their order of age is
        // certain.
        test::drainEvents(2);
    }
    ASSERT_TRUE(idle.front()->waitClosed());
    EXPECT_FALSE(idle.back()->closed());

    auto task = wait();
    // All places are taken again, yet the browser gets in at the cost of an idle connection. The
    // wait's end then closes the remaining ones.
    Peer browser(receiver->port());
    browser.send("GET /apple HTTP/1.1\r\n\r\n");
    EXPECT_EQ(waitFor(std::move(task)).path, QStringLiteral("/apple"));
    for (const auto& peer : idle)
        EXPECT_TRUE(peer->waitClosed());
}

// A local process that fills the connection slots cannot cut off a browser whose request is arriving: silent
// connections go first, and a newcomer is turned away when every open connection is sending.
TEST_F(LoopbackReceiverTest, ARequestThatIsArrivingIsNeverEvicted)
{
    auto task = wait();
    Peer browser(receiver->port());
    browser.send("GET /apple?code=1 HT");
    // The bytes must have been read before the silent peers arrive, or the browser would count as
    // silent too.
    test::drainEvents(2);
    std::vector<std::unique_ptr<Peer>> silent;
    // With the browser this makes one more than the limit. The browser is the oldest, but the
    // first silent peer is closed in its place.
    for (int i = 0; i < LoopbackReceiver::maxConnections; ++i) {
        silent.push_back(std::make_unique<Peer>(receiver->port()));
        test::drainEvents(2);
    }
    ASSERT_TRUE(silent.front()->waitClosed());
    EXPECT_FALSE(browser.closed());

    // Every slot holds a request that is arriving: the newcomer is the one closed.
    std::vector<std::unique_ptr<Peer>> sending;
    // Starts at 1 because the browser holds one place. Each new peer pushes out a silent one and
    // then sends, so in the end only sending connections are left.
    for (int i = 1; i < LoopbackReceiver::maxConnections; ++i) {
        sending.push_back(std::make_unique<Peer>(receiver->port()));
        test::drainEvents(2);
        sending.back()->send("GET /");
        // Without this the next peer could push out this one, whose bytes would still be unread.
        test::drainEvents(2);
    }
    Peer newcomer(receiver->port());
    ASSERT_TRUE(newcomer.waitClosed());
    EXPECT_FALSE(browser.closed());
    for (const auto& peer : sending)
        EXPECT_FALSE(peer->closed());

    browser.send("TP/1.1\r\n\r\n");
    EXPECT_EQ(waitFor(std::move(task)).query.value(QStringLiteral("code")), QStringLiteral("1"));
    ASSERT_TRUE(browser.waitClosed());
    EXPECT_EQ(browser.statusLine(), "HTTP/1.1 200 OK");
}

TEST_F(LoopbackReceiverTest, AHeadNotCompleteInTimeIsClosed)
{
    // The argument is the time a connection has to complete its head, separate from the timeout of
    // the wait.
    receiver = LoopbackReceiver::start(300ms);
    Peer held(receiver->port()); // before the wait: its time starts when the wait reads it
    test::drainEvents(2);
    auto task = wait();
    Peer stalled(receiver->port());
    stalled.send("GET /apple?code=1 HT");
    Peer silent(receiver->port());
    ASSERT_TRUE(stalled.waitClosed());
    // A connection that never sends a byte is under the same limit.
    ASSERT_TRUE(silent.waitClosed());
    ASSERT_TRUE(held.waitClosed());
    // Too slow means closed without an answer, unlike a head that is too large, which gets a 431.
    EXPECT_TRUE(stalled.received().isEmpty());

    // Only the slow connections ended; the wait still takes a new one.
    Peer browser(receiver->port());
    browser.send("GET /apple?code=2 HTTP/1.1\r\n\r\n");
    EXPECT_EQ(waitFor(std::move(task)).query.value(QStringLiteral("code")), QStringLiteral("2"));
}

TEST_F(LoopbackReceiverTest, ZeroTimeoutFiresAtOnceAndCloses)
{
    // A negative timeout acts like zero. Each round needs a new receiver, since a timeout finishes
    // the old one.
    for (const auto timeout : {0ms, -5ms}) {
        receiver = LoopbackReceiver::start();
        Peer held(receiver->port());
        // The outer limit of 2 s is well below the default wait, so a timeout that fires late
        // fails the test.
        EXPECT_THROW(waitFor(wait(timeout), 2000ms), LoopbackTimeoutError);
        EXPECT_TRUE(held.waitClosed());
        EXPECT_FALSE(listening());
    }
    EXPECT_STREQ(LoopbackTimeoutError().what(), "The browser sign-in did not come back in time");
}

TEST_F(LoopbackReceiverTest, CancellationClosesEveryConnection)
{
    Peer held(receiver->port());
    test::drainEvents();
    std::stop_source stop;
    // Started with one connection held from before; a second then stops in the middle of its head,
    // so both kinds are open when the stop comes.
    auto task = wait(10s, {}, stop.get_token());
    Peer reading(receiver->port());
    reading.send("GET /apple HTTP/1.1\r\n"); // no blank line yet
    test::drainEvents();
    stop.request_stop();
    EXPECT_THROW(waitFor(std::move(task)), CancellationError);
    EXPECT_TRUE(held.waitClosed());
    EXPECT_TRUE(reading.waitClosed());
    EXPECT_TRUE(reading.received().isEmpty());
    EXPECT_FALSE(listening());

    // Already cancelled when the wait begins: cancelled at once, and the receiver is finished.
    receiver = LoopbackReceiver::start();
    std::stop_source early;
    early.request_stop();
    // The token is checked even though no stop request arrives during the wait, which would
    // otherwise last 10 s.
    EXPECT_THROW(waitFor(wait(10s, {}, early.get_token())), CancellationError);
    EXPECT_FALSE(listening());
}

TEST_F(LoopbackReceiverTest, OnlyAnAcceptedRequestEndsTheWait)
{
    int answered = 0;
    auto task = receiver->receive(
        QStringLiteral("/apple"),
        [&answered](const LoopbackRequest& request) {
            ++answered;
            return LoopbackPage{request.value(QStringLiteral("state")).value_or(QString()), QString()};
        },
        10s, [](const LoopbackRequest& request) { return request.value(QStringLiteral("state")) == "right"; });

    // One request has a wrong state and one has none; a missing value does not equal `right`
    // either.
    for (const QByteArray& target : {QByteArray("/apple?state=wrong&code=injected"), QByteArray("/apple")}) {
        Peer intruder(receiver->port());
        intruder.send("GET " + target + " HTTP/1.1\r\n\r\n");
        ASSERT_TRUE(intruder.waitClosed());
        EXPECT_EQ(intruder.statusLine(), "HTTP/1.1 200 OK"); // the page for "not done"
    }
    EXPECT_TRUE(listening());
    Peer browser(receiver->port());
    browser.send("GET /apple?state=right&code=real HTTP/1.1\r\n\r\n");
    EXPECT_EQ(waitFor(std::move(task)).query.value(QStringLiteral("code")), QStringLiteral("real"));
    // The page is built for refused requests too: two intruders and the browser.
    EXPECT_EQ(answered, 3);
    ASSERT_TRUE(browser.waitClosed());
    EXPECT_TRUE(browser.body().contains("<h1>right</h1>"));
}

TEST_F(LoopbackReceiverTest, WaitsOnceAndStopIsHarmless)
{
    Peer first(receiver->port());
    Peer second(receiver->port());
    first.send("GET /apple?n=1 HTTP/1.1\r\n\r\n");
    second.send("GET /apple?n=2 HTTP/1.1\r\n\r\n");
    test::drainEvents();
    // Both requests were waiting before the wait began; the connection made first wins.
    EXPECT_EQ(waitFor(wait()).query.value(QStringLiteral("n")), QStringLiteral("1"));
    ASSERT_TRUE(second.waitClosed());
    // The second peer is closed, but must not be told that the sign-in is done.
    EXPECT_NE(second.statusLine(), "HTTP/1.1 200 OK");

    try {
        // A finished receiver refuses a second wait with an error instead of opening its port
        // again.
        waitFor(wait());
        ADD_FAILURE() << "a second wait";
    } catch (const CoreError& error) {
        EXPECT_EQ(error, CoreError::invalidOperation(QStringLiteral("The loopback receiver is not listening")));
    }
    // Stopping after the end, and stopping twice, has no effect.
    receiver->stop();
    receiver->stop();

    // Stopped while waiting: the wait ends cancelled.
    receiver = LoopbackReceiver::start();
    auto task = wait();
    test::drainEvents();
    receiver->stop();
    // For the waiting caller a stop looks like a cancellation, not like a timeout.
    EXPECT_THROW(waitFor(std::move(task)), CancellationError);
    receiver->stop();
}

TEST_F(LoopbackReceiverTest, DestroyingTheReceiverCancelsTheWait)
{
    auto task = wait();
    Peer held(receiver->port());
    test::drainEvents();
    // The task is still pending while its receiver goes away; it has to end as cancelled rather
    // than stay suspended.
    receiver.reset();
    EXPECT_THROW(waitFor(std::move(task)), CancellationError);
    EXPECT_TRUE(held.waitClosed());
}

} // namespace
} // namespace vantrop
