// The single client of the product's HTTP JSON API.
#pragma once

#include "core/api/ApiError.h"
#include "core/api/ApiReply.h"
#include "core/api/HTTPTransport.h"
#include "core/api/Session.h"
#include "core/api/SessionRenewal.h"
#include "core/api/SessionStore.h"
#include "core/foundation/Async.h"
#include "core/foundation/ClientInfo.h"
#include "core/foundation/Clock.h"
#include "core/foundation/EventSource.h"
#include "core/foundation/JSONCodec.h"
#include "core/foundation/JSONValue.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

namespace vantrop {

// Every request of the application goes through one ApiClient: the URL rule ("/api/v1" + path against the base
// URL), the client, language, bearer and content-type headers, the "api.time" line, the reply envelope, and one
// session renewal and retry after a 401 on a request that carried the stored session. The reply rule is ApiReply's;
// the renewal is its SessionRenewal's.
//
// Confined to the main thread (its renewal's refresh gate is); the providers may be called from it at any time.
// Failures are exceptions: ApiError (server refusal, malformed or over-size reply, or ApiError::network() without a
// reply), NeedLoginError (no session, or the server refused to renew it), CoreError (a path or header value that cannot
// be sent) and CancellationError (stop was requested).
class ApiClient {
public:
    using BaseURLProvider = std::function<QUrl()>;
    // The stored "nativeLanguage" setting for the "X-QZ-Lang" header; none when the function is empty or answers "".
    using NativeLanguageHeader = std::function<QString()>;
    // Extra header fields, set in this order after "X-QZ-Client".
    using Headers = QList<std::pair<QString, QString>>;

    // The token reply of "/auth/refresh" and of the sign-in endpoints; both tokens are required.
    struct AuthData {
        QString accessToken;
        QString refreshToken;
        std::optional<SessionUser> user;

        bool operator==(const AuthData&) const = default;
    };

    static inline const QString apiPrefix = QStringLiteral("/api/v1");

    ApiClient(std::shared_ptr<HTTPTransport> transport, std::shared_ptr<SessionStore> sessions, BaseURLProvider baseURL,
              ClientInfo client, NativeLanguageHeader storedNativeLanguage,
              MonotonicClock clock = systemMonotonicClock());
    ApiClient(const ApiClient&) = delete;
    ApiClient& operator=(const ApiClient&) = delete;
    // Cancels the revocations still under way.
    ~ApiClient();

    // The provider the application gives: always the production server, whatever the settings choose.
    static BaseURLProvider productionBaseURL();

    // ---- requests ----

    // A plain request. With T = JSONValue the result is the envelope's "data" as received (null when absent);
    // any other T is decoded from it with decodeJSON<T> (core/foundation/JSONCodec.h). `authorized` sends the
    // stored session (NeedLoginError when there is none, before anything is sent) and renews it once on a 401.
    template <class T = JSONValue>
    QCoro::Task<T> send(HTTPMethod method, QString path, std::optional<JSONValue> body, bool authorized,
                        std::stop_token stop = {});
    // As send, with extra header fields.
    template <class T = JSONValue>
    QCoro::Task<T> sendWithHeaders(HTTPMethod method, QString path, std::optional<JSONValue> body, bool authorized,
                                   Headers headers, std::stop_token stop = {});

    // An action request: an authorized POST with the "X-QZ-Action" header (the caller's id when it is 8 to 64
    // characters of A-Z a-z 0-9 "-", else a new lower-case UUID), renewed and retried once on a 401.
    template <class T = JSONValue>
    QCoro::Task<T> sendAction(QString path, JSONValue body, std::optional<QString> actionId = std::nullopt,
                              std::stop_token stop = {});

    // An authorized GET whose 2xx body is returned as it is (not an envelope); other statuses fail with the
    // ApiError of the envelope rule.
    QCoro::Task<QByteArray> fetchData(QString path, std::stop_token stop = {});

    // One request, whatever its reply's status: builds the URL and headers, sends, writes the timing line. A path
    // that does not form a URL (or holds "." or ".." segments) and a header name or value with CR, LF or NUL fail
    // with CoreError::invalidArgument before anything is sent. A transport failure is ApiError::network().
    QCoro::Task<HTTPReply> perform(HTTPMethod method, QString path, std::optional<QByteArray> body,
                                   std::optional<QString> token, Headers headers = {}, std::stop_token stop = {});

    // ---- session ----

    std::optional<Session> currentSession() const;
    bool isSignedIn() const;

    // After a sign-in: saves the session of the reply (a placeholder user with the all-zero id and `email` when
    // the reply has none) and emits sessionChanged.
    Session storeSession(const AuthData& auth, const QString& email);
    // After a sign-out or an account deletion: clears the store and emits sessionChanged. Answers the session
    // that was stored, if any.
    std::optional<Session> clearSession();

    // Announces that the stored session was stored anew or removed (not a renewal). Handlers run on the thread
    // that made the change, outside any lock.
    EventSource<>& sessionChanged() { return m_sessionChanged; }
    SessionStore& sessions() { return *m_sessions; }
    // The renewal after a 401 and its refresh gate.
    SessionRenewal& sessionRenewal() { return m_sessionRenewal; }
    // Revokes a refresh token that nothing holds any more, on a later loop turn, without waiting for it.
    void revokeInBackground(QString refreshToken);
    // POST "/auth/logout" {"refreshToken"} without the session. Never throws: a failure is logged as INFO
    // "auth.revoke".
    QCoro::Task<> revoke(QString refreshToken, std::stop_token stop = {});

    // ---- helpers ----

    // True when the text holds a character outside A-Z a-z 0-9 "-".
    static bool actionIdHasInvalidCharacter(QStringView text);
    // The action id to send: the caller's when usable, else a new lower-case UUID.
    static QString chooseActionId(const std::optional<QString>& actionId);
    // One path segment from outside data, percent-encoded (everything but A-Z a-z 0-9 - . _ ~); a segment that is
    // "." or ".." stays one and is refused by perform. Query values: percentEncodeQuery (TextHelpers.h).
    static QString encodePathSegment(QStringView segment);

private:
    // The authorized form of a request: the stored token, and after a 401 one renewal and one retry.
    QCoro::Task<HTTPReply> authorizedReply(HTTPMethod method, QString path, std::optional<QByteArray> body,
                                           Headers headers, std::stop_token stop);
    QCoro::Task<HTTPReply> plainReply(HTTPMethod method, QString path, std::optional<QByteArray> body, bool authorized,
                                      Headers headers, std::stop_token stop);
    static QCoro::Task<> runRevocation(ApiClient* client, std::shared_ptr<HTTPTransport> keepAlive,
                                       QString refreshToken, std::stop_token stop);

    const std::shared_ptr<HTTPTransport> m_transport;
    const std::shared_ptr<SessionStore> m_sessions;
    const BaseURLProvider m_baseURL;
    const ClientInfo m_client;
    const NativeLanguageHeader m_storedNativeLanguage;
    const MonotonicClock m_clock;
    SessionRenewal m_sessionRenewal;
    EventSource<> m_sessionChanged;
    EventSubscription m_sessionFound;
    std::stop_source m_background; // stopped when the client goes
};

void decodeFields(const JSONFieldReader& reader, ApiClient::AuthData& auth);
void encodeFields(JSONFieldWriter& writer, const ApiClient::AuthData& auth);

// ---- template definitions ----

template <class T>
QCoro::Task<T> ApiClient::send(HTTPMethod method, QString path, std::optional<JSONValue> body, bool authorized,
                               std::stop_token stop)
{
    return sendWithHeaders<T>(method, std::move(path), std::move(body), authorized, {}, std::move(stop));
}

// The bytes are written in statements of their own: temporaries inside a co_await expression are not safe with
// every compiler.
template <class T>
QCoro::Task<T> ApiClient::sendWithHeaders(HTTPMethod method, QString path, std::optional<JSONValue> body,
                                          bool authorized, Headers headers, std::stop_token stop)
{
    std::optional<QByteArray> bytes;
    if (body)
        bytes = body->data();
    const HTTPReply reply =
        co_await plainReply(method, std::move(path), std::move(bytes), authorized, std::move(headers), std::move(stop));
    co_return ApiReply::decodeResponse<T>(reply);
}

template <class T>
QCoro::Task<T> ApiClient::sendAction(QString path, JSONValue body, std::optional<QString> actionId,
                                     std::stop_token stop)
{
    Headers headers{{QStringLiteral("X-QZ-Action"), chooseActionId(actionId)}};
    std::optional<QByteArray> bytes = body.data();
    const HTTPReply reply = co_await authorizedReply(HTTPMethod::post, std::move(path), std::move(bytes),
                                                     std::move(headers), std::move(stop));
    co_return ApiReply::decodeResponse<T>(reply);
}

} // namespace vantrop
