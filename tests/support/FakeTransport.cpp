/*
 * Plays back a list of scripted entries that enqueue and hold append to and send consumes. For
 * each request, send records it, takes out the first entry that fits its path, waits at the
 * entry's gate if there is one, advances the manual clock, and then throws or builds the reply.
 * Entries have to be scripted before the request that needs them.
 */
#include "support/FakeTransport.h"

#include "core/foundation/JSONParser.h"

#include <gtest/gtest.h>

namespace vantrop::test {

JSONValue FakeTransport::Recorded::json() const
{
    if (!body)
        return JSONValue();
    try {
        return JSONParser::parse(*body);
    } catch (const std::exception& error) {
        ADD_FAILURE() << "request body is no JSON: " << error.what();
        return JSONValue();
    }
}

FakeTransport::Answer FakeTransport::reply(int status, QByteArray body,
                                           QList<std::pair<QByteArray, QByteArray>> headers)
{
    Answer answer;
    answer.status = status;
    answer.body = std::move(body);
    answer.headers = std::move(headers);
    return answer;
}

FakeTransport::Answer FakeTransport::ok(const JSONValue& data)
{
    return reply(200, JSONValue::object({{QStringLiteral("isSuccess"), true}, {QStringLiteral("data"), data}}).data());
}

FakeTransport::Answer FakeTransport::error(int status, const QString& code, const QString& message)
{
    return reply(status, JSONValue::object({{QStringLiteral("isSuccess"), false},
                                            {QStringLiteral("code"), code},
                                            {QStringLiteral("message"), message}})
                             .data());
}

FakeTransport::Answer FakeTransport::failure()
{
    Answer answer;
    answer.fails = true;
    return answer;
}

void FakeTransport::enqueue(Answer answer)
{
    m_script.append(Entry{std::nullopt, std::move(answer), std::nullopt});
}

void FakeTransport::enqueue(const QString& path, Answer answer)
{
    m_script.append(Entry{path, std::move(answer), std::nullopt});
}

FakeTransport::Release FakeTransport::hold(const QString& path, Answer answer)
{
    Release release;
    // The entry and the returned Release hold the same gate, so calling the Release wakes the send
    // that waits on it.
    m_script.append(Entry{path, std::move(answer), release.m_gate});
    return release;
}

QList<FakeTransport::Recorded> FakeTransport::requests(const QString& path) const
{
    QList<Recorded> matching;
    for (const Recorded& request : m_requests) {
        if (request.path() == path)
            matching.append(request);
    }
    return matching;
}

QCoro::Task<HTTPReply> FakeTransport::send(HTTPRequest request, std::stop_token stop)
{
    // A request already stopped here is not recorded and uses up no entry.
    throwIfStopRequested(stop);
    m_requests.append(Recorded{request.method, request.url, request.headers, request.body});

    // Script order decides, not the closer match: with an entry for any path first and one for /a
    // second, a request to /a takes the first.
    const auto found = std::find_if(m_script.begin(), m_script.end(), [&](const Entry& entry) {
        return !entry.path || *entry.path == request.url.path();
    });
    if (found == m_script.end()) {
        // ADD_FAILURE only marks the test as failed and carries on, so the throw is still needed
        // to end the request.
        ADD_FAILURE() << "unscripted request: " << qPrintable(rawValue(request.method)) << ' '
                      << qPrintable(request.url.toString());
        throw TransportError(TransportError::Kind::connectionFailed);
    }
    // Copied and erased before the wait, so a request sent while this one is held cannot take the
    // same entry.
    const Entry entry = *found;
    m_script.erase(found);

    if (entry.gate) {
        OneShot<> gate = *entry.gate;
        // A stop puts CancellationError into the gate, which ends the wait. If the stop came
        // first, the callback runs during its own construction.
        std::stop_callback onStop(
            stop, [gate]() mutable { gate.setException(std::make_exception_ptr(CancellationError())); });
        co_await gate;
    }
    m_clock.advance(entry.answer.elapsed);
    if (entry.answer.fails)
        throw TransportError(TransportError::Kind::connectionFailed);
    // Comes after the scripted failure, which is therefore thrown even when a stop was requested.
    throwIfStopRequested(stop);

    HTTPReply reply;
    reply.body = entry.answer.body;
    reply.response.status = entry.answer.status;
    reply.response.url = request.url;
    for (const auto& [name, value] : entry.answer.headers)
        reply.response.headers.set(name, value);
    co_return reply;
}

} // namespace vantrop::test
