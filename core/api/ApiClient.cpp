#include "core/api/ApiClient.h"

#include "core/api/ApiTiming.h"
#include "core/foundation/Async.h"
#include "core/foundation/JSONParser.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"
#include "core/foundation/Servers.h"
#include "core/foundation/TextHelpers.h"

#include <QUuid>

namespace vantrop {
namespace {

const QString invalidPath = QStringLiteral("Invalid request path");

bool isSendableHeaderText(const QByteArray& text)
{
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

// A path whose "." or ".." segments (also written %2E) would leave the place it names once resolved.
bool hasDotSegment(const QUrl& reference)
{
    const QString path = reference.path(QUrl::FullyEncoded);
    for (QStringView segment : QStringView(path).split(u'/')) {
        QString plain = segment.toString();
        plain.replace(QLatin1String("%2E"), QLatin1String("."), Qt::CaseInsensitive);
        if (plain == QLatin1String(".") || plain == QLatin1String(".."))
            return true;
    }
    return false;
}

bool isSuccessStatus(int status)
{
    return status >= 200 && status <= 299;
}

} // namespace

// ---- envelope ----

OptionalRef<JSONValue> ApiClient::Envelope::member(QStringView name, const JSONObject& object)
{
    for (const auto& [key, value] : object) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return OptionalRef<JSONValue>(&value);
    }
    return std::nullopt;
}

std::optional<ApiClient::Envelope> ApiClient::Envelope::parse(const QByteArray& body)
{
    JSONValue root;
    try {
        root = JSONParser::parse(body);
    } catch (const JSONParseError&) {
        return std::nullopt;
    }
    const OptionalRef<JSONObject> object = root.objectValue();
    if (!object)
        return std::nullopt;

    Envelope envelope;
    if (const auto isSuccess = member(u"isSuccess", *object)) {
        if (!isSuccess->isBool())
            return std::nullopt;
        envelope.isSuccess = *isSuccess->boolValue();
    }
    if (const auto message = member(u"message", *object)) {
        if (message->isString())
            envelope.message = *message->stringValue();
        else if (!message->isNull())
            return std::nullopt;
    }
    if (const auto code = member(u"code", *object))
        envelope.code = *code;
    if (const auto data = member(u"data", *object))
        envelope.data = *data;
    return envelope;
}

JSONObject ApiClient::errorArgs(const std::optional<JSONValue>& data)
{
    JSONObject args;
    if (!data)
        return args;
    if (const OptionalRef<JSONObject> object = data->objectValue()) {
        for (const auto& [name, value] : *object) {
            if (value.isNumber() || value.isString())
                args.setValue(value, name);
        }
    }
    return args;
}

ApiError ApiClient::failure(const HTTPReply& reply)
{
    const int status = reply.response.status;
    const std::optional<Envelope> envelope = Envelope::parse(reply.body);
    const JSONObject args = errorArgs(envelope ? std::optional(envelope->data) : std::nullopt);

    std::optional<QString> code;
    if (envelope && envelope->code) {
        if (const auto text = envelope->code->stringValue())
            code = *text;
        else if (const auto number = envelope->code->numberValue())
            code = JSONValue::numberText(*number);
    }
    // A message that is blank after trimming counts as absent.
    const std::optional<QString> serverMessage =
        envelope && envelope->message && isNotBlank(*envelope->message) ? envelope->message : std::nullopt;
    const QString text = L::errorText(code, L::textArgs(args), serverMessage);
    const bool unfilled = text.contains(u'{') && serverMessage;
    return ApiError(unfilled ? *serverMessage : text, status, code, args);
}

JSONValue ApiClient::successData(const HTTPReply& reply)
{
    if (isSuccessStatus(reply.response.status)) {
        std::optional<Envelope> envelope = Envelope::parse(reply.body);
        if (envelope && envelope->isSuccess)
            return std::move(envelope->data);
    }
    throw failure(reply);
}

void ApiClient::throwMalformedSuccess(int status)
{
    throw ApiError(L::text(QStringLiteral("error.unknown")), status);
}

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
      m_client(std::move(client)), m_storedNativeLanguage(std::move(storedNativeLanguage)), m_clock(std::move(clock))
{
    // A keychain that answered late found a session after the process started signed out.
    m_sessionFound = m_sessions->sessionFound().subscribe([this] { m_sessionChanged.emit(); });
}

ApiClient::~ApiClient()
{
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
    if (actionId && actionId->size() >= 8 && actionId->size() <= 64 && !actionIdHasInvalidCharacter(*actionId))
        return *actionId;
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
    if (!reference.isValid() || hasDotSegment(reference))
        throw CoreError::invalidArgument(invalidPath);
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
        if (stop.stop_requested())
            throw CancellationError();
        // The server answered, but with more than can be read: a bad reply, not a missing one.
        if (error.kind() == TransportError::Kind::bodyTooLarge)
            throwMalformedSuccess(error.status());
        throw ApiError::network();
    } catch (...) {
        if (stop.stop_requested())
            throw CancellationError();
        throw ApiError::network();
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(m_clock() - start).count();

    const std::optional<QByteArray> serverTiming = reply->response.headers.value("Server-Timing");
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
    const std::optional<Session> session = m_sessions->load();
    if (!session)
        throw NeedLoginError();
    HTTPReply reply = co_await perform(method, path, body, session->accessToken, headers, stop);
    if (reply.response.status != 401)
        co_return reply;
    const Session renewed = co_await renewAfter401(session->accessToken, stop);
    // Another account signed in meanwhile: the request was meant for the first one and is never sent to the other.
    if (!isSameAccount(*session, renewed))
        throw NeedLoginError();
    co_return co_await perform(method, std::move(path), std::move(body), renewed.accessToken, std::move(headers),
                               std::move(stop));
}

bool ApiClient::isSameAccount(const Session& sent, const Session& now) const
{
    if (!sent.user.id.isNull() && sent.user.id == now.user.id)
        return true;
    // A placeholder user has no id: only a renewal of the very session the request was sent with is the same.
    return sent.refreshToken == now.refreshToken ||
           (m_lastRenewal && m_lastRenewal->from == sent.refreshToken && m_lastRenewal->to == now.refreshToken);
}

QCoro::Task<Session> ApiClient::renewAfter401(QString rejectedToken, std::stop_token stop)
{
    throwIfStopRequested(stop);
    // Callers that arrive while a renewal runs share its outcome, failure included; the renewal belongs to none of
    // them, so a caller that stops waiting does not stop it for the others.
    std::optional<SharedCompletion<Session>> renewal = m_renewal;
    if (!renewal) {
        renewal = SharedCompletion<Session>::fromTask(runRenewal(std::move(rejectedToken)));
        if (!renewal->isSet()) // one that ended at once is over already
            m_renewal = renewal;
    }
    co_return co_await awaitUnlessStopped(*renewal, std::move(stop));
}

QCoro::Task<Session> ApiClient::runRenewal(QString rejectedToken)
{
    // Ends the shared renewal before its waiters resume, so that a later 401 starts a new one.
    struct EndRenewal {
        std::optional<SharedCompletion<Session>>& renewal;
        ~EndRenewal() { renewal.reset(); }
    } end{m_renewal};
    AsyncSemaphoreGuard gate = co_await m_refreshGate.acquire();
    co_return co_await refreshSession(std::move(rejectedToken));
}

namespace {

QCoro::Task<> forwardOutcome(SharedCompletion<Session> from, OneShot<Session> to)
{
    try {
        to.setValue(co_await from);
    } catch (...) {
        to.setException(std::current_exception());
    }
}

} // namespace

QCoro::Task<Session> ApiClient::awaitUnlessStopped(SharedCompletion<Session> renewal, std::stop_token stop)
{
    if (!stop.stop_possible())
        co_return co_await renewal;
    OneShot<Session> outcome;
    std::stop_callback onStop(
        stop, [outcome]() mutable { outcome.setException(std::make_exception_ptr(CancellationError())); });
    spawnOnMain(forwardOutcome(renewal, outcome));
    co_return co_await outcome;
}

QCoro::Task<QByteArray> ApiClient::fetchData(QString path, std::stop_token stop)
{
    HTTPReply reply = co_await authorizedReply(HTTPMethod::get, std::move(path), std::nullopt, {}, std::move(stop));
    if (!isSuccessStatus(reply.response.status))
        throw failure(reply);
    co_return std::move(reply.body);
}

QCoro::Task<Session> ApiClient::refreshSession(QString rejectedToken, std::stop_token stop)
{
    const std::optional<Session> stored = m_sessions->load();
    if (!stored)
        throw NeedLoginError();
    if (stored->accessToken != rejectedToken)
        co_return *stored;

    // The body carries the refresh token and the reply both tokens: neither is ever logged.
    const QByteArray body = JSONValue::object({{QStringLiteral("refreshToken"), stored->refreshToken}}).data();
    std::optional<AuthData> auth;
    bool refused = false;
    try {
        const HTTPReply reply = co_await perform(HTTPMethod::post, QStringLiteral("/auth/refresh"), body, std::nullopt,
                                                 {}, std::move(stop));
        auth = decodeResponse<AuthData>(reply);
    } catch (const ApiError& error) {
        if (!error.isPermanent())
            throw;
        refused = true;
    }

    // Compare and set: the store may have changed while the renewal was under way.
    std::optional<Session> renewed;
    if (!refused)
        renewed = Session{auth->accessToken, auth->refreshToken, auth->user ? *auth->user : stored->user};
    const SessionSwap swap = m_sessions->replaceIf(stored->refreshToken, renewed);
    if (swap.replaced) {
        if (refused) {
            m_sessionChanged.emit();
            throw NeedLoginError();
        }
        m_lastRenewal = Renewal{stored->refreshToken, renewed->refreshToken};
        co_return *renewed;
    }
    // The renewed tokens are dropped: their refresh token would stay live on the server.
    if (renewed)
        revokeInBackground(renewed->refreshToken);
    if (!swap.stored)
        throw NeedLoginError();
    co_return *swap.stored;
}

Session ApiClient::storeSession(const AuthData& auth, const QString& email)
{
    SessionUser user;
    if (auth.user)
        user = *auth.user;
    else
        user.email = email;
    const Session session{auth.accessToken, auth.refreshToken, user};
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
        decodeResponse<JSONValue>(reply);
    } catch (const ApiError& error) {
        Log::info(QStringLiteral("auth.revoke"), error.description());
    } catch (...) {
        Log::info(QStringLiteral("auth.revoke"), Log::describe(std::current_exception()));
    }
}

void ApiClient::revokeInBackground(QString refreshToken)
{
    spawnOnMain(runRevocation(this, m_transport, std::move(refreshToken), m_background.get_token()));
}

// Holds the transport so that a request in flight outlives the client; the client's destructor stops it, and
// after a stop nothing here touches the client again.
QCoro::Task<> ApiClient::runRevocation(ApiClient* client, std::shared_ptr<HTTPTransport> keepAlive,
                                       QString refreshToken, std::stop_token stop)
{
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
    std::optional<Session> previous = m_sessions->load();
    m_sessions->clear();
    m_sessionChanged.emit();
    return previous;
}

} // namespace vantrop
