// A scripted HTTPTransport: records every request and answers from a script, in order.
#pragma once

#include "core/api/HTTPTransport.h"
#include "core/foundation/Async.h"
#include "core/foundation/JSONValue.h"
#include "support/AsyncTestHelpers.h"
#include "support/ManualClock.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace vantrop::test {

// Usage:
//     auto transport = std::make_shared<FakeTransport>();
//     transport->enqueue(FakeTransport::ok(JSONValue::object({{"text", "hola"}})));     // any path
//     transport->enqueue("/api/v1/auth/refresh", FakeTransport::reply(401, "{}"));       // only that path
//     auto held = transport->hold("/api/v1/translate", FakeTransport::ok(...));         // answered on release()
//
// Each request takes the first script entry whose path matches (an entry without a path matches every request).
// A request that finds none fails the test and gets a transport failure. The fake clock advances by an answer's
// `elapsed` while it is being sent; give clockFunction() to the ApiClient to time requests with it.
class FakeTransport final : public HTTPTransport {
public:
    struct Recorded {
        HTTPMethod method = HTTPMethod::get;
        QUrl url;
        HTTPHeaders headers;
        std::optional<QByteArray> body;

        QString path() const { return url.path(); }
        std::optional<QByteArray> header(const QByteArray& name) const { return headers.value(name); }
        // The body parsed as JSON (null without a body; fails the test when it does not parse).
        JSONValue json() const;
    };

    struct Answer {
        int status = 200;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        bool fails = false; // a transport failure instead of a reply
        std::chrono::milliseconds elapsed{0};
    };

    // Lets a held answer go; until then the request waits (and ends in CancellationError when stopped).
    class Release {
    public:
        void operator()() const { m_gate.setValue(); }
        bool isReleased() const { return m_gate.isSet(); }

    private:
        friend class FakeTransport;
        mutable OneShot<> m_gate;
    };

    static Answer reply(int status, QByteArray body, QList<std::pair<QByteArray, QByteArray>> headers = {});
    // 200 with {"isSuccess": true, "data": data}.
    static Answer ok(const JSONValue& data = JSONValue());
    // The status with {"isSuccess": false, "code": code, "message": message}.
    static Answer error(int status, const QString& code, const QString& message = {});
    static Answer failure();

    void enqueue(Answer answer);
    void enqueue(const QString& path, Answer answer);
    Release hold(const QString& path, Answer answer);

    const QList<Recorded>& requests() const { return m_requests; }
    // The requests to one URL path ("/api/v1/translate").
    QList<Recorded> requests(const QString& path) const;
    qsizetype pending() const { return m_script.size(); }

    // Whether the request that `call` (returning a task) makes reaches this transport rather than being answered
    // from a cache. Such a request gets a transport failure; the call's own result or error is ignored.
    template <class Call> bool reaches(Call call)
    {
        const qsizetype before = m_requests.size();
        enqueue(failure());
        try {
            waitFor(call());
        } catch (...) {
        }
        const bool reached = m_requests.size() != before;
        if (!reached)
            m_script.removeLast();
        return reached;
    }

    // The fake's clock; it advances by each answer's `elapsed` while that answer is sent.
    ManualClock& clock() { return m_clock; }
    MonotonicClock clockFunction() const { return m_clock.monotonic(); }

    QCoro::Task<HTTPReply> send(HTTPRequest request, std::stop_token stop = {}) override;

private:
    struct Entry {
        std::optional<QString> path;
        Answer answer;
        std::optional<OneShot<>> gate;
    };

    QList<Recorded> m_requests;
    QList<Entry> m_script;
    ManualClock m_clock;
};

} // namespace vantrop::test
