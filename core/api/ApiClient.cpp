/*
 * Turns a method, path and optional body into an HTTP exchange with the base URL, and keeps the
 * stored session in step with sign-in and sign-out. Requests end in perform, which builds and
 * checks the URL and headers before sending and maps transport failures to the client's
 * exceptions. authorizedReply wraps it with the stored token and, after a 401, renews the session
 * and sends once more. Storing or clearing a session writes the store first and then emits
 * sessionChanged. Revocations run as background tasks tied to a stop source that the destructor
 * triggers.
 */
#include "core/api/ApiClient.h"

#include "core/api/ApiTiming.h"
#include "core/foundation/Async.h"
#include "core/foundation/Log.h"
#include "core/foundation/Servers.h"
#include "core/foundation/TextHelpers.h"

#include <QUuid>

namespace vantrop {
namespace {

const QString invalidPath = QStringLiteral("Invalid request path");

// CR or LF would end the header line early and turn the rest into another header. Empty text
// passes, so callers that need a value test for that themselves.
bool isSendableHeaderText(const QByteArray& text)
{
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

// A path whose "." or ".." segments (also written %2E) would leave the place it names once resolved.
bool hasDotSegment(const QUrl& reference)
{
    // The encoded form keeps an escaped slash inside its segment, so the split sees only real
    // separators. "/a/%2e%2E/b" yields the segment "..", and is refused; "a..b" passes because
    // whole segments are compared. The query is not part of this path.
    const QString path = reference.path(QUrl::FullyEncoded);
    for (QStringView segment : QStringView(path).split(u'/')) {
        QString plain = segment.toString();
        plain.replace(QLatin1String("%2E"), QLatin1String("."), Qt::CaseInsensitive);
        if (plain == QLatin1String(".") || plain == QLatin1String(".."))
            return true;
    }
    return false;
}

} // namespace

void decodeFields(const JSONFieldReader& reader, ApiClient::AuthData& auth)
{
    reader.required("accessToken", auth.accessToken);
    reader.required("refreshToken", auth.refreshToken);
    reader.optional("user", auth.user);
    // A token that could never be sent would be stored and break every later request.
    for (const QString* token : {&auth.accessToken, &auth.refreshToken}) {
        if (token->isEmpty() || !isSendableHeaderText(token->toUtf8()))
            reader.fail(QStringLiteral("unusable token"));
    }
}

void encodeFields(JSONFieldWriter& writer, const ApiClient::AuthData& auth)
{
    writer.field(QStringLiteral("accessToken"), auth.accessToken);
    writer.field(QStringLiteral("refreshToken"), auth.refreshToken);
    writer.field(QStringLiteral("user"), auth.user);
}

// ---- client ----

ApiClient::ApiClient(std::shared_ptr<HTTPTransport> transport, std::shared_ptr<SessionStore> sessions,
                     BaseURLProvider baseURL, ClientInfo client, NativeLanguageHeader storedNativeLanguage,
                     MonotonicClock clock)
    : m_transport(std::move(transport)), m_sessions(std::move(sessions)), m_baseURL(std::move(baseURL)),
      m_client(std::move(client)), m_storedNativeLanguage(std::move(storedNativeLanguage)), m_clock(std::move(clock)),
      m_sessionRenewal(*this)
{
    // A keychain that answered late found a session after the process started signed out.
    m_sessionFound = m_sessions->sessionFound().subscribe([this] { m_sessionChanged.emit(); });
}

ApiClient::~ApiClient()
{
    // The store is shared and may outlive this client, while the handler captures `this`, so the
    // subscription must not remain.
    m_sessions->sessionFound().unsubscribe(m_sessionFound);
    m_background.request_stop();
}

ApiClient::BaseURLProvider ApiClient::productionBaseURL()
{
    return [] { return Servers::baseURL(ServerChoice::prod); };
}

std::optional<Session> ApiClient::currentSession() const
{
    return m_sessions->load();
}

bool ApiClient::isSignedIn() const
{
    return m_sessions->load().has_value();
}

bool ApiClient::actionIdHasInvalidCharacter(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool allowed =
            (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-';
        if (!allowed)
            return true;
    }
    return false;
}

QString ApiClient::chooseActionId(const std::optional<QString>& actionId)
{
    // "abc-123" is replaced for having 7 characters, "save_word" for its underscore.
    if (actionId && actionId->size() >= 8 && actionId->size() <= 64 && !actionIdHasInvalidCharacter(*actionId))
        return *actionId;
    // 36 characters of hexadecimal digits and "-", so a generated id meets the same rule as a
    // caller's.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

QString ApiClient::encodePathSegment(QStringView segment)
{
    return percentEncodeQuery(segment);
}

QCoro::Task<HTTPReply> ApiClient::perform(HTTPMethod method, QString path, std::optional<QByteArray> body,
                                          std::optional<QString> token, Headers headers, std::stop_token stop)
{
    const QUrl reference(apiPrefix + path, QUrl::StrictMode);
    // Checked before resolved(), which removes dot segments: "/api/v1/../x" would become "/x" and
    // leave the API prefix without a trace.
    if (!reference.isValid() || hasDotSegment(reference))
        throw CoreError::invalidArgument(invalidPath);
    // The reference starts with "/", so it replaces any path of the base address instead of being
    // appended to it.
    const QUrl url = m_baseURL().resolved(reference);
    if (!url.isValid())
        throw CoreError::invalidArgument(invalidPath);

    HTTPRequest request;
    request.method = method;
    request.url = url;
    request.headers.set("X-QZ-Client", m_client.clientString().toUtf8());
    for (const auto& [name, value] : headers)
        request.headers.set(name.toUtf8(), value.toUtf8());
    if (m_storedNativeLanguage) {
        // The setting comes from a file a user can edit: a value that cannot be sent leaves out only its header.
        const QString language = m_storedNativeLanguage();
        if (!language.isEmpty() && isSendableHeaderText(language.toUtf8()))
            request.headers.set("X-QZ-Lang", language.toUtf8());
        else if (!language.isEmpty())
            Log::warn(QStringLiteral("api.header"), QStringLiteral("X-QZ-Lang"));
    }
    if (token)
        request.headers.set("Authorization", "Bearer " + token->toUtf8());
    if (body) {
        request.body = std::move(body);
        request.headers.set("Content-Type", "application/json; charset=utf-8");
    }
    // Runs once all headers are set, so it also covers the client string, the token and the
    // caller's fields. An empty value is allowed, an empty name is not.
    for (const auto& [name, value] : request.headers.fields()) {
        if (name.isEmpty() || !isSendableHeaderText(name) || !isSendableHeaderText(value))
            throw CoreError::invalidArgument(QStringLiteral("Invalid header field"));
    }

    std::optional<HTTPReply> reply;
    const auto start = m_clock();
    try {
        reply = co_await m_transport->send(std::move(request), stop);
    } catch (const CancellationError&) {
        throw CancellationError();
    } catch (const TransportError& error) {
        // A stop can surface as an ordinary transport failure; asking the token first keeps a
        // cancelled request from being reported as a network error.
        if (stop.stop_requested())
            throw CancellationError();
        // The server answered, but with more than can be read: a bad reply, not a missing one.
        if (error.kind() == TransportError::Kind::bodyTooLarge)
            ApiReply::throwMalformedSuccess(error.status());
        throw ApiError::network();
    } catch (...) {
        if (stop.stop_requested())
            throw CancellationError();
        throw ApiError::network();
    }
    // Reached only when a reply arrived, of whatever status. Failed sends have thrown by now and
    // get no timing line.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(m_clock() - start).count();

    const std::optional<QByteArray> serverTiming = reply->response.headers.value("Server-Timing");
    // The path goes in without the API prefix. It was only copied into the URL above, so it is
    // still intact after the request has been moved away.
    const std::optional<QString> timing =
        ApiTiming::line(rawValue(method), path, reply->response.status, elapsed,
                        serverTiming ? std::optional(QString::fromUtf8(*serverTiming)) : std::nullopt);
    if (timing)
        Log::info(QStringLiteral("api.time"), *timing);
    co_return std::move(*reply);
}

QCoro::Task<HTTPReply> ApiClient::plainReply(HTTPMethod method, QString path, std::optional<QByteArray> body,
                                             bool authorized, Headers headers, std::stop_token stop)
{
    if (authorized)
        co_return co_await authorizedReply(method, std::move(path), std::move(body), std::move(headers),
                                           std::move(stop));
    co_return co_await perform(method, std::move(path), std::move(body), std::nullopt, std::move(headers),
                               std::move(stop));
}

QCoro::Task<HTTPReply> ApiClient::authorizedReply(HTTPMethod method, QString path, std::optional<QByteArray> body,
                                                  Headers headers, std::stop_token stop)
{
    // This copy is kept across the waits below: it names the token the server refused and the
    // account the request belongs to, even if the store changes meanwhile.
    const std::optional<Session> session = m_sessions->load();
    if (!session)
        throw NeedLoginError();
    // Path, body and headers are passed as copies because the retry needs them again; only the
    // last call moves them.
    HTTPReply reply = co_await perform(method, path, body, session->accessToken, headers, stop);
    if (reply.response.status != 401)
        co_return reply;
    const Session renewed = co_await m_sessionRenewal.renewAfter401(session->accessToken, stop);
    // Another account signed in meanwhile: the request was meant for the first one and is never sent to the other.
    if (!m_sessionRenewal.isSameAccount(*session, renewed))
        throw NeedLoginError();
    // The second reply is returned whatever its status, so another 401 goes to the caller and
    // cannot start a loop of renewals.
    co_return co_await perform(method, std::move(path), std::move(body), renewed.accessToken, std::move(headers),
                               std::move(stop));
}

QCoro::Task<QByteArray> ApiClient::fetchData(QString path, std::stop_token stop)
{
    HTTPReply reply = co_await authorizedReply(HTTPMethod::get, std::move(path), std::nullopt, {}, std::move(stop));
    // A successful body is raw data, so the status has to be tested here; only a failed reply is
    // read for its error.
    if (!ApiReply::isSuccessStatus(reply.response.status))
        throw ApiReply::failure(reply);
    co_return std::move(reply.body);
}

Session ApiClient::storeSession(const AuthData& auth, const QString& email)
{
    SessionUser user;
    if (auth.user)
        user = *auth.user;
    else
        user.email = email;
    const Session session{auth.accessToken, auth.refreshToken, user};
    // Saved before the signal, so that a handler which reads the store finds the new session.
    m_sessions->save(session);
    m_sessionChanged.emit();
    return session;
}

QCoro::Task<> ApiClient::revoke(QString refreshToken, std::stop_token stop)
{
    // The token is in the body only; neither it nor the server's message is logged.
    const QByteArray body = JSONValue::object({{QStringLiteral("refreshToken"), refreshToken}}).data();
    try {
        const HTTPReply reply =
            co_await perform(HTTPMethod::post, QStringLiteral("/auth/logout"), body, std::nullopt, {}, std::move(stop));
        // The decoded value is dropped; the call is there so that a refusal by the server throws
        // and gets logged below.
        ApiReply::decodeResponse<JSONValue>(reply);
    } catch (const ApiError& error) {
        Log::info(QStringLiteral("auth.revoke"), error.description());
    } catch (...) {
        // Also catches a cancellation, which is what lets the background task end quietly. Nothing
        // in either handler uses the client, which may be gone by then.
        Log::info(QStringLiteral("auth.revoke"), Log::describe(std::current_exception()));
    }
}

void ApiClient::revokeInBackground(QString refreshToken)
{
    // The task gets a raw client pointer along with the token of m_background, whose stop is its
    // only notice that the client is being destroyed.
    spawnOnMain(runRevocation(this, m_transport, std::move(refreshToken), m_background.get_token()));
}

// Holds the transport so that a request in flight outlives the client; the client's destructor stops it, and
// after a stop nothing here touches the client again.
QCoro::Task<> ApiClient::runRevocation(ApiClient* client, std::shared_ptr<HTTPTransport> keepAlive,
                                       QString refreshToken, std::stop_token stop)
{
    // The parameter lives in the coroutine frame, which is enough to hold the transport until the
    // task ends.
    Q_UNUSED(keepAlive);
    try {
        co_await sleepFor(std::chrono::milliseconds(0), stop); // never inside the caller's turn
    } catch (const CancellationError&) {
        co_return;
    }
    co_await client->revoke(std::move(refreshToken), std::move(stop));
}

std::optional<Session> ApiClient::clearSession()
{
    // Read before the clearing, since the caller may still need the old refresh token to revoke
    // it.
    std::optional<Session> previous = m_sessions->load();
    m_sessions->clear();
    m_sessionChanged.emit();
    return previous;
}

} // namespace vantrop
