// The account requests: sign-in, registration, reset, sign-out, account details and deletion.
#pragma once

#include "core/account/AccountDeletion.h"
#include "core/account/AccountInfo.h"
#include "core/account/CodeSent.h"
#include "core/account/ExternalProof.h"
#include "core/api/Session.h"

#include <QByteArray>
#include <QString>

#include <qcorotask.h>

#include <optional>
#include <stop_token>

namespace vantrop {

class ApiClient;

// Sends through the one ApiClient and stores or clears its session. None of the sign-in requests carries the
// session: a 401 is the caller's ApiError, never a renewal. Bodies are sent exactly as given. A failure stores
// nothing. Confined to the main thread, as the client is; the client outlives it.
class AccountRequests {
public:
    // Sent as "deviceName" by the four requests that create a session.
    static inline const QString deviceName = QStringLiteral("vantrop-linux");

    explicit AccountRequests(ApiClient& api);
    AccountRequests(const AccountRequests&) = delete;
    AccountRequests& operator=(const AccountRequests&) = delete;

    // POST "/auth/register/code" {"email"}.
    QCoro::Task<CodeSent> sendRegisterCode(QString email, std::stop_token stop = {});
    // POST "/auth/register" {"email", "password", "code", "displayName" when not blank, "deviceName"}; stores and
    // returns the new session.
    QCoro::Task<Session> registerAccount(QString email, QString password, QString code,
                                         std::optional<QString> displayName, std::stop_token stop = {});
    // POST "/auth/login" {"email", "password", "deviceName"}; stores and returns the new session.
    QCoro::Task<Session> login(QString email, QString password, std::stop_token stop = {});
    // POST "/auth/password/code" {"email"}.
    QCoro::Task<CodeSent> sendPasswordCode(QString email, std::stop_token stop = {});
    // POST "/auth/password/reset" {"email", "code", "password", "deviceName"}; stores and returns the new session.
    QCoro::Task<Session> resetPassword(QString email, QString code, QString password, std::stop_token stop = {});
    // POST "/auth/external" {"provider", "idToken", "nonce", "authorizationCode" when present, "displayName" when
    // not blank, "deviceName"}; stores and returns the new session (a placeholder user has an empty e-mail).
    QCoro::Task<Session> signInExternal(ExternalProof proof, std::stop_token stop = {});
    // POST "/auth/google/desktop-token" {"code", "codeVerifier", "redirectUri"}: the first data member named
    // "idToken" in any case, when it is a non-empty string. Otherwise ApiError "EXTERNAL_SIGN_IN_FAILED", status 200.
    QCoro::Task<QString> googleDesktopToken(QString code, QString codeVerifier, QString redirectUri,
                                            std::stop_token stop = {});
    // Clears the stored session and emits sessionChanged (also when none was stored), then revokes the old
    // refresh token in the background. Never waits for the server, never fails.
    void signOut();

    // GET "/me/account", authorized.
    QCoro::Task<AccountInfo> accountInfo(std::stop_token stop = {});
    // POST "/me/delete-code", authorized, no body.
    QCoro::Task<CodeSent> sendDeleteCode(std::stop_token stop = {});
    // DELETE "/me" with the deletion's JSON, authorized. On success only: clears the stored session and emits
    // sessionChanged once; a failure leaves the session as it was.
    QCoro::Task<> deleteAccount(AccountDeletion deletion, std::stop_token stop = {});

private:
    // The session of a sign-in reply, stored.
    QCoro::Task<Session> createSession(QString path, QByteArray body, QString email, std::stop_token stop);

    ApiClient& m_api;
};

} // namespace vantrop
