// The account operations of ApiClient: sign-in, registration, reset, sign-out, account details and deletion.
#include "core/account/AccountDeletion.h"
#include "core/account/AccountInfo.h"
#include "core/account/CodeSent.h"
#include "core/account/ExternalProof.h"
#include "core/api/ApiClient.h"
#include "core/foundation/L.h"
#include "core/foundation/TextHelpers.h"

namespace vantrop {
namespace {

const QString externalSignInFailed = QStringLiteral("EXTERNAL_SIGN_IN_FAILED");

QByteArray jsonBody(std::initializer_list<JSONObject::Entry> members)
{
    return JSONValue::object(members).data();
}

[[noreturn]] void throwNoIdToken()
{
    throw ApiError(L::errorText(externalSignInFailed), 200, externalSignInFailed);
}

} // namespace

QCoro::Task<Session> ApiClient::createSession(QString path, QByteArray body, QString email, std::stop_token stop)
{
    const HTTPReply reply =
        co_await perform(HTTPMethod::post, std::move(path), std::move(body), std::nullopt, {}, std::move(stop));
    const AuthData auth = ApiReply::decodeResponse<AuthData>(reply);
    co_return storeSession(auth, email);
}

QCoro::Task<CodeSent> ApiClient::sendRegisterCode(QString email, std::stop_token stop)
{
    const QByteArray body = jsonBody({{QStringLiteral("email"), email}});
    const HTTPReply reply = co_await perform(HTTPMethod::post, QStringLiteral("/auth/register/code"), body,
                                             std::nullopt, {}, std::move(stop));
    co_return ApiReply::decodeResponse<CodeSent>(reply);
}

QCoro::Task<Session> ApiClient::registerAccount(QString email, QString password, QString code,
                                                std::optional<QString> displayName, std::stop_token stop)
{
    JSONObject members{
        {QStringLiteral("email"), email}, {QStringLiteral("password"), password}, {QStringLiteral("code"), code}};
    if (displayName && isNotBlank(*displayName))
        members.setValue(*displayName, QStringLiteral("displayName"));
    members.setValue(deviceName, QStringLiteral("deviceName"));
    const QByteArray body = JSONValue(std::move(members)).data();
    co_return co_await createSession(QStringLiteral("/auth/register"), body, email, std::move(stop));
}

QCoro::Task<Session> ApiClient::login(QString email, QString password, std::stop_token stop)
{
    const QByteArray body = jsonBody({{QStringLiteral("email"), email},
                                      {QStringLiteral("password"), password},
                                      {QStringLiteral("deviceName"), deviceName}});
    co_return co_await createSession(QStringLiteral("/auth/login"), body, email, std::move(stop));
}

QCoro::Task<CodeSent> ApiClient::sendPasswordCode(QString email, std::stop_token stop)
{
    const QByteArray body = jsonBody({{QStringLiteral("email"), email}});
    const HTTPReply reply = co_await perform(HTTPMethod::post, QStringLiteral("/auth/password/code"), body,
                                             std::nullopt, {}, std::move(stop));
    co_return ApiReply::decodeResponse<CodeSent>(reply);
}

QCoro::Task<Session> ApiClient::resetPassword(QString email, QString code, QString password, std::stop_token stop)
{
    const QByteArray body = jsonBody({{QStringLiteral("email"), email},
                                      {QStringLiteral("code"), code},
                                      {QStringLiteral("password"), password},
                                      {QStringLiteral("deviceName"), deviceName}});
    co_return co_await createSession(QStringLiteral("/auth/password/reset"), body, email, std::move(stop));
}

QCoro::Task<Session> ApiClient::signInExternal(ExternalProof proof, std::stop_token stop)
{
    JSONObject members{{QStringLiteral("provider"), proof.provider},
                       {QStringLiteral("idToken"), proof.idToken},
                       {QStringLiteral("nonce"), proof.nonce}};
    if (proof.authorizationCode)
        members.setValue(*proof.authorizationCode, QStringLiteral("authorizationCode"));
    if (proof.displayName && isNotBlank(*proof.displayName))
        members.setValue(*proof.displayName, QStringLiteral("displayName"));
    members.setValue(deviceName, QStringLiteral("deviceName"));
    const QByteArray body = JSONValue(std::move(members)).data();
    co_return co_await createSession(QStringLiteral("/auth/external"), body, QString(), std::move(stop));
}

QCoro::Task<QString> ApiClient::googleDesktopToken(QString code, QString codeVerifier, QString redirectUri,
                                                   std::stop_token stop)
{
    const QByteArray body = jsonBody({{QStringLiteral("code"), code},
                                      {QStringLiteral("codeVerifier"), codeVerifier},
                                      {QStringLiteral("redirectUri"), redirectUri}});
    const HTTPReply reply = co_await perform(HTTPMethod::post, QStringLiteral("/auth/google/desktop-token"), body,
                                             std::nullopt, {}, std::move(stop));
    const JSONValue data = ApiReply::decodeResponse<JSONValue>(reply);
    const OptionalRef<JSONObject> object = data.objectValue();
    if (!object)
        throwNoIdToken();
    const OptionalRef<JSONValue> token = ApiReply::Envelope::member(u"idToken", *object);
    if (!token || !token->isString() || token->stringValue()->isEmpty())
        throwNoIdToken();
    co_return *token->stringValue();
}

void ApiClient::signOut()
{
    const std::optional<Session> previous = clearSession();
    if (previous)
        revokeInBackground(previous->refreshToken);
}

QCoro::Task<AccountInfo> ApiClient::accountInfo(std::stop_token stop)
{
    co_return co_await send<AccountInfo>(HTTPMethod::get, QStringLiteral("/me/account"), std::nullopt, true,
                                         std::move(stop));
}

QCoro::Task<CodeSent> ApiClient::sendDeleteCode(std::stop_token stop)
{
    co_return co_await send<CodeSent>(HTTPMethod::post, QStringLiteral("/me/delete-code"), std::nullopt, true,
                                      std::move(stop));
}

QCoro::Task<> ApiClient::deleteAccount(AccountDeletion deletion, std::stop_token stop)
{
    std::optional<JSONValue> body = deletion.json();
    co_await send<JSONValue>(HTTPMethod::del, QStringLiteral("/me"), std::move(body), true, std::move(stop));
    m_sessions->clear();
    m_sessionChanged.emit();
}

} // namespace vantrop
