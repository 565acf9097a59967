/*
 * Builds the JSON bodies of the account endpoints, sends them through the shared ApiClient and
 * turns the replies into typed results. Sign-in, code and token requests go through perform() and
 * are decoded here, while the "/me" requests use send(), which returns the decoded value. The four
 * requests that create a session all end in createSession(), which stores it; signOut() and
 * deleteAccount() clear it again. A pending task refers to this object and its client, so both
 * must live until the task ends.
 */
#include "core/account/AccountRequests.h"

#include "core/api/ApiClient.h"
#include "core/foundation/L.h"
#include "core/foundation/TextHelpers.h"

namespace vantrop {
namespace {

const QString externalSignInFailed = QStringLiteral("EXTERNAL_SIGN_IN_FAILED");

// Serialises at once, because an initializer_list only refers to its elements and must not be kept
// past the call.
QByteArray jsonBody(std::initializer_list<JSONObject::Entry> members)
{
    return JSONValue::object(members).data();
}

// Status 200 says that the exchange itself succeeded and only its content is unusable.
// DesktopSignIn throws the same code with status 400 for a bad browser return.
[[noreturn]] void throwNoIdToken()
{
    throw ApiError(L::errorText(externalSignInFailed), 200, externalSignInFailed);
}

} // namespace

AccountRequests::AccountRequests(ApiClient& api) : m_api(api) {}

// Decoding comes before storing, so an error thrown by either the request or the decoding leaves
// the stored session as it was. The e-mail is the one the caller supplied and is handed to
// storeSession() beside the decoded data. Parameters are taken by value so that the coroutine owns
// them while it is suspended.
QCoro::Task<Session> AccountRequests::createSession(QString path, QByteArray body, QString email, std::stop_token stop)
{
    const HTTPReply reply =
        co_await m_api.perform(HTTPMethod::post, std::move(path), std::move(body), std::nullopt, {}, std::move(stop));
    const ApiClient::AuthData auth = ApiReply::decodeResponse<ApiClient::AuthData>(reply);
    co_return m_api.storeSession(auth, email);
}

QCoro::Task<CodeSent> AccountRequests::sendRegisterCode(QString email, std::stop_token stop)
{
    const QByteArray body = jsonBody({{QStringLiteral("email"), email}});
    const HTTPReply reply = co_await m_api.perform(HTTPMethod::post, QStringLiteral("/auth/register/code"), body,
                                                   std::nullopt, {}, std::move(stop));
    co_return ApiReply::decodeResponse<CodeSent>(reply);
}

QCoro::Task<Session> AccountRequests::registerAccount(QString email, QString password, QString code,
                                                      std::optional<QString> displayName, std::stop_token stop)
{
    JSONObject members{
        {QStringLiteral("email"), email}, {QStringLiteral("password"), password}, {QStringLiteral("code"), code}};
    // A name made only of spaces is left out like a missing one. A name that is sent goes out as
    // given, so " Ann " keeps its spaces.
    if (displayName && isNotBlank(*displayName))
        members.setValue(*displayName, QStringLiteral("displayName"));
    members.setValue(deviceName, QStringLiteral("deviceName"));
    const QByteArray body = JSONValue(std::move(members)).data();
    co_return co_await createSession(QStringLiteral("/auth/register"), body, email, std::move(stop));
}

QCoro::Task<Session> AccountRequests::login(QString email, QString password, std::stop_token stop)
{
    const QByteArray body = jsonBody({{QStringLiteral("email"), email},
                                      {QStringLiteral("password"), password},
                                      {QStringLiteral("deviceName"), deviceName}});
    co_return co_await createSession(QStringLiteral("/auth/login"), body, email, std::move(stop));
}

QCoro::Task<CodeSent> AccountRequests::sendPasswordCode(QString email, std::stop_token stop)
{
    const QByteArray body = jsonBody({{QStringLiteral("email"), email}});
    const HTTPReply reply = co_await m_api.perform(HTTPMethod::post, QStringLiteral("/auth/password/code"), body,
                                                   std::nullopt, {}, std::move(stop));
    co_return ApiReply::decodeResponse<CodeSent>(reply);
}

QCoro::Task<Session> AccountRequests::resetPassword(QString email, QString code, QString password, std::stop_token stop)
{
    const QByteArray body = jsonBody({{QStringLiteral("email"), email},
                                      {QStringLiteral("code"), code},
                                      {QStringLiteral("password"), password},
                                      {QStringLiteral("deviceName"), deviceName}});
    co_return co_await createSession(QStringLiteral("/auth/password/reset"), body, email, std::move(stop));
}

QCoro::Task<Session> AccountRequests::signInExternal(ExternalProof proof, std::stop_token stop)
{
    JSONObject members{{QStringLiteral("provider"), proof.provider},
                       {QStringLiteral("idToken"), proof.idToken},
                       {QStringLiteral("nonce"), proof.nonce}};
    // Only presence is tested here, so an empty code would be sent as an empty string. The Apple
    // flow of DesktopSignIn therefore turns an empty code into none before it builds the proof.
    if (proof.authorizationCode)
        members.setValue(*proof.authorizationCode, QStringLiteral("authorizationCode"));
    if (proof.displayName && isNotBlank(*proof.displayName))
        members.setValue(*proof.displayName, QStringLiteral("displayName"));
    members.setValue(deviceName, QStringLiteral("deviceName"));
    const QByteArray body = JSONValue(std::move(members)).data();
    // The proof holds no e-mail address, so an empty one is passed on.
    co_return co_await createSession(QStringLiteral("/auth/external"), body, QString(), std::move(stop));
}

QCoro::Task<QString> AccountRequests::googleDesktopToken(QString code, QString codeVerifier, QString redirectUri,
                                                         std::stop_token stop)
{
    const QByteArray body = jsonBody({{QStringLiteral("code"), code},
                                      {QStringLiteral("codeVerifier"), codeVerifier},
                                      {QStringLiteral("redirectUri"), redirectUri}});
    const HTTPReply reply = co_await m_api.perform(HTTPMethod::post, QStringLiteral("/auth/google/desktop-token"), body,
                                                   std::nullopt, {}, std::move(stop));
    // Decoded as plain JSON rather than into a struct, because the member name is matched in any
    // case.
    const JSONValue data = ApiReply::decodeResponse<JSONValue>(reply);
    const OptionalRef<JSONObject> object = data.objectValue();
    if (!object)
        throwNoIdToken();
    const OptionalRef<JSONValue> token = ApiReply::Envelope::member(u"idToken", *object);
    // The order of the tests matters: the string may be dereferenced only once the member is known
    // to exist and to be a string. A missing member, a number and "" all end in the same error.
    if (!token || !token->isString() || token->stringValue()->isEmpty())
        throwNoIdToken();
    co_return *token->stringValue();
}

void AccountRequests::signOut()
{
    // The session has to be taken from clearSession(), since its refresh token is needed for the
    // revocation after the store is already empty. With no stored session there is nothing to
    // revoke.
    const std::optional<Session> previous = m_api.clearSession();
    if (previous)
        m_api.revokeInBackground(previous->refreshToken);
}

QCoro::Task<AccountInfo> AccountRequests::accountInfo(std::stop_token stop)
{
    co_return co_await m_api.send<AccountInfo>(HTTPMethod::get, QStringLiteral("/me/account"), std::nullopt, true,
                                               std::move(stop));
}

QCoro::Task<CodeSent> AccountRequests::sendDeleteCode(std::stop_token stop)
{
    co_return co_await m_api.send<CodeSent>(HTTPMethod::post, QStringLiteral("/me/delete-code"), std::nullopt, true,
                                            std::move(stop));
}

QCoro::Task<> AccountRequests::deleteAccount(AccountDeletion deletion, std::stop_token stop)
{
    std::optional<JSONValue> body = deletion.json();
    // The reply's content is not used. A failure leaves by exception at this point, so the lines
    // below run only after the request has succeeded.
    co_await m_api.send<JSONValue>(HTTPMethod::del, QStringLiteral("/me"), std::move(body), true, std::move(stop));
    // The store is cleared before the signal, so a listener that reads the session finds none.
    // Unlike signOut(), no refresh token is revoked here.
    m_api.sessions().clear();
    m_api.sessionChanged().emit();
}

} // namespace vantrop
