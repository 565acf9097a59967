// Sign-in with Google or Apple through the default browser and a one-shot loopback receiver.
#pragma once

#include "core/account/ExternalProof.h"
#include "core/account/LoopbackPage.h"
#include "core/account/LoopbackRequest.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

namespace vantrop {

class AccountRequests;
class LoopbackReceiver;

// The sign-in settings fixed by the build.
namespace ExternalSignInConfig {

inline const QString appleProvider = QStringLiteral("apple");
inline const QString googleProvider = QStringLiteral("google");

// The Google OAuth client id of the desktop application (CMake setting VANTROP_GOOGLE_CLIENT_ID).
QString googleClientId();
// The Apple services id (CMake setting VANTROP_APPLE_SERVICES_ID).
QString appleServicesId();
// The API server's Apple callback: the production server followed by "/api/v1/auth/apple/callback".
QString appleRedirectURI();
// "apple" when its id is set, then "google" when its id is set.
const QStringList& supportedProviders();

} // namespace ExternalSignInConfig

// How an account deletion is confirmed.
enum class DeleteConfirmation { password, provider, code };

namespace DeleteConfirmations {

struct Choice {
    DeleteConfirmation confirmation = DeleteConfirmation::password;
    QStringList providers; // for `provider`: the supported providers linked to the account, in supported order
    bool operator==(const Choice&) const = default;
};

// The password when the account has one (or it is not known); else the supported providers the account uses;
// else an e-mailed code.
Choice choose(std::optional<bool> hasPassword, const std::optional<QStringList>& providers,
              const QStringList& supported);

} // namespace DeleteConfirmations

// Keeps no state between calls: each sign-in has its own receiver, random values and addresses. Confined to the
// main thread.
class DesktopSignIn {
public:
    // Opens the address in the default browser; never fails. The shell passes QDesktopServices::openUrl.
    using OpenBrowser = std::function<QCoro::Task<>(QUrl)>;

    static constexpr std::chrono::milliseconds defaultTimeout{300000};

    DesktopSignIn(AccountRequests& account, OpenBrowser openBrowser);
    DesktopSignIn(AccountRequests& account, OpenBrowser openBrowser, QString googleClientId, QString appleServicesId,
                  std::chrono::milliseconds timeout);

    // The proof of a sign-in with "apple" or "google" (compared exactly); std::nullopt when the user cancelled at
    // the provider, the browser did not come back within the time-out, or `stop` was requested. `firstTime` asks
    // Apple for the user's name and reads it. Throws CoreError::invalidArgument "Unknown sign-in provider" for
    // another name, before anything starts; ApiError "EXTERNAL_SIGN_IN_FAILED" (status 400) for a return that
    // carries no usable answer; LoopbackListenError when the receiver cannot listen; the token exchange's errors.
    QCoro::Task<std::optional<ExternalProof>> signIn(QString provider, bool firstTime, std::stop_token stop = {});

    // The page for a return: done when its "state" is the expected one and it has no (or an empty) "error".
    static LoopbackPage page(const LoopbackRequest& request, const QString& state);

private:
    QCoro::Task<std::optional<ExternalProof>> appleFlow(bool firstTime, std::stop_token stop);
    QCoro::Task<std::optional<ExternalProof>> googleFlow(std::stop_token stop);
    // Opens the browser while the receiver waits for a return to `path` that carries `state`.
    QCoro::Task<std::optional<LoopbackRequest>> awaitBrowser(LoopbackReceiver& receiver, QString path, QString state,
                                                             QUrl url, std::stop_token stop);

    AccountRequests& m_account;
    OpenBrowser m_openBrowser;
    QString m_googleClientId;
    QString m_appleServicesId;
    std::chrono::milliseconds m_timeout;
};

} // namespace vantrop
