#include "core/api/QtHttpTransport.h"

#include "core/foundation/Async.h"
#include "support/AsyncTestHelpers.h"
#include "support/LoopbackHttpServer.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using vantrop::test::LoopbackHttpServer;
using vantrop::test::LoopbackResponse;
using vantrop::test::ReceivedRequest;
using vantrop::test::waitFor;

namespace vantrop {
namespace {

HTTPRequest makeRequest(HTTPMethod method, const QUrl& url, std::optional<QByteArray> body = std::nullopt)
{
    HTTPRequest request;
    request.method = method;
    request.url = url;
    request.body = std::move(body);
    return request;
}

TransportError::Kind transportFailure(QtHttpTransport& transport, HTTPRequest request)
{
    try {
        waitFor(transport.send(std::move(request)));
    } catch (const TransportError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "the request did not fail with a TransportError";
    return TransportError::Kind::connectionFailed;
}

TEST(QtHttpTransport, SendsMethodTargetHeadersAndBodyAsGiven)
{
    LoopbackHttpServer server([](const ReceivedRequest&) {
        return LoopbackResponse::http(200, "{\"ok\":1}", {{"Server-Timing", "total;dur=5"}});
    });
    QtHttpTransport transport(5s, QtHttpTransport::Proxy::none);

    HTTPRequest request = makeRequest(HTTPMethod::put, server.url("/api/v1/x%20y?q=a%26b"), QByteArray("{\"a\":1}"));
    request.headers.set("X-QZ-Client", "vantrop-mac/1.0 (macos; test)");
    request.headers.set("Authorization", "Bearer tok");
    request.headers.set("Content-Type", "application/json; charset=utf-8");
    const HTTPReply reply = waitFor(transport.send(request));

    ASSERT_EQ(server.requests().size(), 1);
    const ReceivedRequest& seen = server.requests().front();
    EXPECT_EQ(seen.method, "PUT");
    EXPECT_EQ(seen.target, "/api/v1/x%20y?q=a%26b");
    EXPECT_EQ(seen.header("X-QZ-Client"), "vantrop-mac/1.0 (macos; test)");
    EXPECT_EQ(seen.header("Authorization"), "Bearer tok");
    EXPECT_EQ(seen.header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(seen.body, "{\"a\":1}");
    EXPECT_EQ(reply.response.status, 200);
    EXPECT_EQ(reply.body, "{\"ok\":1}");
    EXPECT_EQ(reply.response.headers.value("server-timing"), "total;dur=5");
}

TEST(QtHttpTransport, PassesEveryHTTPStatusThroughWithItsBody)
{
    for (const int status : {201, 204, 400, 401, 403, 404, 409, 429, 500, 503}) {
        SCOPED_TRACE(status);
        const QByteArray body = status == 204 ? QByteArray() : "{\"isSuccess\":false}";
        LoopbackHttpServer server([&](const ReceivedRequest&) { return LoopbackResponse::http(status, body); });
        QtHttpTransport transport(5s, QtHttpTransport::Proxy::none);
        const HTTPReply reply = waitFor(transport.send(makeRequest(HTTPMethod::get, server.url("/a"))));
        EXPECT_EQ(reply.response.status, status);
        EXPECT_EQ(reply.body, body);
    }
}

TEST(QtHttpTransport, DeadlineCoversTheWholeTransferNotJustSilence)
{
    // A byte every 100 ms never leaves the connection idle, yet the transfer takes 3 s.
    LoopbackHttpServer server(
        [](const ReceivedRequest&) { return LoopbackResponse::trickle(200, QByteArray(30, 'x'), 100ms); });
    QtHttpTransport transport(400ms, QtHttpTransport::Proxy::none);
    EXPECT_EQ(transportFailure(transport, makeRequest(HTTPMethod::get, server.url("/slow"))),
              TransportError::Kind::timedOut);
}

TEST(QtHttpTransport, NeverAnswersFromACacheNorKeepsCookies)
{
    LoopbackHttpServer server([](const ReceivedRequest&) {
        return LoopbackResponse::http(
            200, "same", {{"Cache-Control", "public, max-age=3600"}, {"Set-Cookie", "sid=secret; Path=/"}});
    });
    QtHttpTransport transport(5s, QtHttpTransport::Proxy::none);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(waitFor(transport.send(makeRequest(HTTPMethod::get, server.url("/same")))).body, "same");

    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_FALSE(server.requests()[1].header("Cookie"));
}

TEST(QtHttpTransport, StopAbortsTheRequestAndClosesTheConnection)
{
    std::stop_source stop;
    LoopbackHttpServer server([&](const ReceivedRequest&) {
        QTimer::singleShot(0, [&] { stop.request_stop(); });
        return LoopbackResponse::hold();
    });
    QtHttpTransport transport(5s, QtHttpTransport::Proxy::none);

    EXPECT_THROW(waitFor(transport.send(makeRequest(HTTPMethod::get, server.url("/held")), stop.get_token())),
                 CancellationError);
    EXPECT_TRUE(LoopbackHttpServer::waitUntil([&] { return server.clientCloses() == 1; }));
}

TEST(QtHttpTransport, StopRequestedBeforehandSendsNothing)
{
    LoopbackHttpServer server([](const ReceivedRequest&) { return LoopbackResponse::http(200); });
    QtHttpTransport transport(5s, QtHttpTransport::Proxy::none);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(waitFor(transport.send(makeRequest(HTTPMethod::get, server.url("/")), stop.get_token())),
                 CancellationError);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(QtHttpTransport, FailsWithoutAnHTTPResponse)
{
    LoopbackHttpServer garbage([](const ReceivedRequest&) { return LoopbackResponse::raw("SSH-2.0-banner\r\n\r\n"); });
    QtHttpTransport transport(5s, QtHttpTransport::Proxy::none);
    // Qt reads bytes that are not HTTP followed by a close as a dropped connection.
    EXPECT_EQ(transportFailure(transport, makeRequest(HTTPMethod::get, garbage.url("/"))),
              TransportError::Kind::connectionFailed);

    quint16 closedPort = 0;
    {
        LoopbackHttpServer gone([](const ReceivedRequest&) { return LoopbackResponse::http(200); });
        closedPort = gone.port();
    }
    EXPECT_EQ(transportFailure(transport, makeRequest(HTTPMethod::get,
                                                      QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort)))),
              TransportError::Kind::connectionFailed);
}

// Heads that Qt reads leniently: each is a bad server response, never a reply with a cut body or lost fields.
TEST(QtHttpTransport, RefusesMalformedResponseHeads)
{
    struct Case {
        const char* name;
        QByteArray response;
        std::optional<QByteArray> body; // none: a bad server response
    };
    const std::vector<Case> cases{
        {"two Content-Length values", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 11\r\n\r\nhello world",
         std::nullopt},
        {"a Content-Length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: 5x\r\n\r\nhello", std::nullopt},
        {"a header line without a colon",
         "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nbroken line\r\nContent-Length: 5\r\n\r\nhello", std::nullopt},
        {"an empty Location", "HTTP/1.1 302 Found\r\nLocation: \r\nContent-Length: 0\r\n\r\n", std::nullopt},
        {"a redirect without a Location", "HTTP/1.1 307 Temporary Redirect\r\nContent-Length: 0\r\n\r\n", std::nullopt},
        {"one Content-Length twice", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 5\r\n\r\nhello",
         QByteArray("hello")},
    };
    LoopbackHttpServer server([&](const ReceivedRequest& request) {
        return LoopbackResponse::raw(cases[size_t(request.target.mid(1).toInt())].response);
    });
    QtHttpTransport transport(5s, QtHttpTransport::Proxy::none);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const HTTPRequest request = makeRequest(HTTPMethod::get, server.url(QStringLiteral("/%1").arg(i)));
        if (cases[i].body)
            EXPECT_EQ(waitFor(transport.send(request)).body, *cases[i].body);
        else
            EXPECT_EQ(transportFailure(transport, request), TransportError::Kind::badServerResponse);
    }
}

TEST(QtHttpTransport, FollowsRedirectsOnlyWithinTheOrigin)
{
    LoopbackHttpServer elsewhere([](const ReceivedRequest&) { return LoopbackResponse::http(200, "elsewhere"); });
    const QByteArray offOrigin = elsewhere.url("/steal").toEncoded();
    LoopbackHttpServer api([&](const ReceivedRequest& request) {
        if (request.target == "/away")
            return LoopbackResponse::http(302, {}, {{"Location", offOrigin}});
        if (request.target == "/moved")
            return LoopbackResponse::http(307, {}, {{"Location", "/here"}});
        return LoopbackResponse::http(200, "here");
    });
    QtHttpTransport transport(5s, QtHttpTransport::Proxy::none);

    HTTPRequest moved = makeRequest(HTTPMethod::post, api.url("/moved"), QByteArray("{}"));
    moved.headers.set("Authorization", "Bearer tok");
    const HTTPReply reply = waitFor(transport.send(moved));
    EXPECT_EQ(reply.body, "here");
    EXPECT_EQ(reply.response.url, api.url("/here"));
    ASSERT_EQ(api.requests().size(), 2);
    EXPECT_EQ(api.requests()[1].header("Authorization"), "Bearer tok");

    HTTPRequest away = makeRequest(HTTPMethod::get, api.url("/away"));
    away.headers.set("Authorization", "Bearer tok");
    EXPECT_EQ(transportFailure(transport, away), TransportError::Kind::redirectRefused);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST(QtHttpTransport, FollowsRedirectChainsWithinTheOriginUpToTen)
{
    // "/hop/N" redirects to "/hop/N-1" and "/hop/0" answers; "/loop" redirects to itself.
    LoopbackHttpServer api([](const ReceivedRequest& request) {
        if (request.target == "/loop")
            return LoopbackResponse::http(302, {}, {{"Location", "/loop"}});
        if (request.target.startsWith("/hop/")) {
            const int left = request.target.mid(5).toInt();
            if (left > 0)
                return LoopbackResponse::http(left % 2 ? 307 : 303, {},
                                              {{"Location", "/hop/" + QByteArray::number(left - 1)}});
        }
        return LoopbackResponse::http(200, "arrived " + request.method);
    });
    QtHttpTransport transport(5s, QtHttpTransport::Proxy::none);
    struct Case {
        const char* name;
        int hops;
        std::optional<TransportError::Kind> failure;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"two steps", 2, std::nullopt},
             {"three steps", 3, std::nullopt},
             {"ten steps", 10, std::nullopt},
             {"eleven steps", 11, TransportError::Kind::tooManyRedirects},
         }) {
        SCOPED_TRACE(c.name);
        HTTPRequest request = makeRequest(HTTPMethod::post, api.url(QStringLiteral("/hop/%1").arg(c.hops)), "{}");
        if (c.failure) {
            EXPECT_EQ(transportFailure(transport, request), *c.failure);
        } else {
            const HTTPReply reply = waitFor(transport.send(request));
            EXPECT_EQ(reply.response.status, 200);
            EXPECT_EQ(reply.body, "arrived GET"); // a 303 on the way turns the POST into a GET
            EXPECT_EQ(reply.response.url, api.url("/hop/0"));
        }
    }
    EXPECT_EQ(transportFailure(transport, makeRequest(HTTPMethod::get, api.url("/loop"))),
              TransportError::Kind::tooManyRedirects);
}

TEST(QtHttpTransport, RefusesBodiesOverTheLimitAndUndecodableOnes)
{
    const QByteArray bomb = [] {
        // 65 MiB of zeros in a few kilobytes of gzip.
        QByteArray zeros(65 * 1024 * 1024, '\0');
        QByteArray deflated = qCompress(zeros, 9).mid(4); // zlib stream without Qt's length prefix
        return deflated;
    }();
    LoopbackHttpServer server([&](const ReceivedRequest& request) {
        if (request.target == "/declared")
            return LoopbackResponse::raw("HTTP/1.1 200 OK\r\nContent-Length: 67108865\r\n\r\n{}");
        if (request.target == "/sent")
            return LoopbackResponse::http(200, QByteArray(QtHttpTransport::maxBodySize + 1, 'x'));
        if (request.target == "/inflated")
            return LoopbackResponse::http(200, bomb, {{"Content-Encoding", "deflate"}});
        if (request.target == "/garbled")
            return LoopbackResponse::http(200, "this is not gzip at all", {{"Content-Encoding", "gzip"}});
        return LoopbackResponse::http(200, QByteArray(QtHttpTransport::maxBodySize, 'y'));
    });
    QtHttpTransport transport(20s, QtHttpTransport::Proxy::none);
    EXPECT_EQ(waitFor(transport.send(makeRequest(HTTPMethod::get, server.url("/limit")))).body.size(),
              QtHttpTransport::maxBodySize);
    for (const char* path : {"/declared", "/sent", "/inflated", "/garbled"}) {
        SCOPED_TRACE(path);
        const TransportError::Kind kind =
            transportFailure(transport, makeRequest(HTTPMethod::get, server.url(QString::fromLatin1(path))));
        EXPECT_TRUE(kind == TransportError::Kind::bodyTooLarge || kind == TransportError::Kind::badServerResponse)
            << int(kind);
    }
}

} // namespace
} // namespace vantrop
