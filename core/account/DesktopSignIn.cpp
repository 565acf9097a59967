/*
 * Signs a user in through the default browser and yields the proof that AccountRequests sends on.
 * signIn() picks the provider's flow; each flow starts a loopback receiver, builds an address with
 * a fresh state and a hashed nonce, and lets awaitBrowser() open it and wait for the return.
 * Apple's return carries the identity token itself, while Google's carries a code that is
 * exchanged through AccountRequests. A cancelled or timed-out wait gives std::nullopt, an unusable
 * return goes through fail(). The free functions read the build's provider settings and choose how
 * a deletion is confirmed.
 */
#include "core/account/DesktopSignIn.h"

#include "core/account/AccountRequests.h"
#include "core/account/LoopbackReceiver.h"
#include "core/account/OAuth.h"
#include "core/api/ApiError.h"
#include "core/foundation/Async.h"
#include "core/foundation/BuildConfig.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"

namespace vantrop {
namespace {

const QString failedCode = QStringLiteral("EXTERNAL_SIGN_IN_FAILED");

// Only the fixed message reaches the log, never what the provider sent.
[[noreturn]] void fail(const char* message)
{
    // The message, such as "apple.noToken", names the check that failed; the thrown error is the
    // same for all of them.
    Log::warn(QStringLiteral("auth.browser.failed"), QString::fromLatin1(message));
    throw ApiError(L::errorText(failedCode), 400, failedCode);
}

// Port 50000 gives an address that ends in ":50000" without a slash. The Apple flow appends its
// own path, while the Google flow uses the base as it is and waits on "/".
QString loopbackBase(quint16 port)
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(port);
}

} // namespace

namespace ExternalSignInConfig {

QString googleClientId()
{
    return QString::fromUtf8(build::googleClientId);
}

QString appleServicesId()
{
    return QString::fromUtf8(build::appleServicesId);
}

QString appleRedirectURI()
{
    return QString::fromUtf8(build::productionURL) + QStringLiteral("/api/v1/auth/apple/callback");
}

// The list is built on the first call and kept, so the returned reference stays valid. It reflects
// the build's ids, not ids handed to a DesktopSignIn constructor.
const QStringList& supportedProviders()
{
    static const QStringList providers = [] {
        QStringList list;
        if (!appleServicesId().isEmpty())
            list.append(appleProvider);
        if (!googleClientId().isEmpty())
            list.append(googleProvider);
        return list;
    }();
    return providers;
}

} // namespace ExternalSignInConfig

namespace DeleteConfirmations {

// With no password, linked providers "google" and "apple" and supported "apple", "google", the
// choice is provider with "apple", "google". If only "google" is linked and only "apple" is
// supported, nothing matches and the choice is the code.
Choice choose(std::optional<bool> hasPassword, const std::optional<QStringList>& providers,
              const QStringList& supported)
{
    if (!hasPassword || *hasPassword)
        return {DeleteConfirmation::password, {}};
    QStringList linked;
    // Walking the supported names, not the linked ones, fixes the order and drops providers this
    // build cannot use.
    for (const QString& name : supported) {
        if (providers && providers->contains(name))
            linked.append(name);
    }
    if (!linked.isEmpty())
        return {DeleteConfirmation::provider, linked};
    return {DeleteConfirmation::code, {}};
}

} // namespace DeleteConfirmations

// The default time-out of 300000 ms is five minutes.
DesktopSignIn::DesktopSignIn(AccountRequests& account, OpenBrowser openBrowser)
    : DesktopSignIn(account, std::move(openBrowser), ExternalSignInConfig::googleClientId(),
                    ExternalSignInConfig::appleServicesId(), defaultTimeout)
{}

// The account requests are held by reference and must outlive this object.
DesktopSignIn::DesktopSignIn(AccountRequests& account, OpenBrowser openBrowser, QString googleClientId,
                             QString appleServicesId, std::chrono::milliseconds timeout)
    : m_account(account), m_openBrowser(std::move(openBrowser)), m_googleClientId(std::move(googleClientId)),
      m_appleServicesId(std::move(appleServicesId)), m_timeout(timeout)
{}

// A return without a state counts as not done, since an empty optional never equals a string. The
// title's key is the text's key plus "Title", for example "auth.browser.doneTitle".
LoopbackPage DesktopSignIn::page(const LoopbackRequest& request, const QString& state)
{
    const std::optional<QString> error = request.value(QStringLiteral("error"));
    const bool done = request.value(QStringLiteral("state")) == state && (!error || error->isEmpty());
    const QString key = done ? QStringLiteral("auth.browser.done") : QStringLiteral("auth.browser.notDone");
    return LoopbackPage{L::text(key + QStringLiteral("Title")), L::text(key)};
}

QCoro::Task<std::optional<ExternalProof>> DesktopSignIn::signIn(QString provider, bool firstTime, std::stop_token stop)
{
    Q_ASSERT(isMainThread());
    if (provider == ExternalSignInConfig::appleProvider)
        co_return co_await appleFlow(firstTime, std::move(stop));
    if (provider == ExternalSignInConfig::googleProvider)
        co_return co_await googleFlow(std::move(stop));
    throw CoreError::invalidArgument(QStringLiteral("Unknown sign-in provider"));
}

QCoro::Task<std::optional<ExternalProof>> DesktopSignIn::appleFlow(bool firstTime, std::stop_token stop)
{
    // The receiver stops when it goes out of scope, on every way out.
    const std::unique_ptr<LoopbackReceiver> receiver = LoopbackReceiver::start();
    // The provider sees only the hash of the nonce; the plain value goes into the proof, so that
    // the token can be matched to this sign-in.
    const QString nonce = OAuth::randomToken();
    // The redirect address given to Apple is the API server's callback, not this machine, so the
    // loopback address enters the request only through the state.
    const QUrl returnURL(loopbackBase(receiver->port()) + QStringLiteral("/apple"));
    const QString state = OAuth::appleState(returnURL, OAuth::randomToken());
    const QUrl url = OAuth::appleAuthorizeURL(m_appleServicesId, ExternalSignInConfig::appleRedirectURI(), state,
                                              OAuth::sha256Hex(nonce), firstTime);

    QString path = QStringLiteral("/apple");
    const std::optional<LoopbackRequest> request = co_await awaitBrowser(*receiver, std::move(path), state, url, stop);
    receiver->stop();
    if (!request)
        co_return std::nullopt;

    // Errors are looked at before the token. An empty "error" counts as none, as it does in
    // page().
    const std::optional<QString> error = request->value(QStringLiteral("error"));
    if (error && !error->isEmpty()) {
        // Cancelling is a normal outcome and ends quietly; another error is logged and thrown.
        if (*error == QLatin1String("user_cancelled_authorize"))
            co_return std::nullopt;
        fail("apple.error");
    }
    const std::optional<QString> idToken = request->value(QStringLiteral("id_token"));
    if (!idToken || idToken->isEmpty())
        fail("apple.noToken");
    // An empty code becomes no code, so signInExternal() leaves the member out.
    std::optional<QString> code = request->value(QStringLiteral("code"));
    if (code && code->isEmpty())
        code.reset();
    std::optional<QString> displayName;
    // The name is read only when the authorize address was built to ask for it.
    if (firstTime)
        displayName = OAuth::appleDisplayName(request->value(QStringLiteral("user")));
    co_return ExternalProof{ExternalSignInConfig::appleProvider, *idToken, nonce, code, displayName};
}

QCoro::Task<std::optional<ExternalProof>> DesktopSignIn::googleFlow(std::stop_token stop)
{
    const std::unique_ptr<LoopbackReceiver> receiver = LoopbackReceiver::start();
    const QString redirect = loopbackBase(receiver->port());
    // The browser gets only the challenge derived from the verifier. The verifier itself is kept
    // back for the token exchange, which ties the code to this sign-in.
    const QString verifier = OAuth::randomToken();
    const QString state = OAuth::randomToken();
    const QString nonce = OAuth::randomToken();
    const QUrl url = OAuth::googleAuthorizeURL(m_googleClientId, redirect, OAuth::codeChallenge(verifier), state,
                                               OAuth::sha256Hex(nonce));

    QString path = QStringLiteral("/");
    const std::optional<LoopbackRequest> request = co_await awaitBrowser(*receiver, std::move(path), state, url, stop);
    // Stopped explicitly, so the receiver does not stay open during the token exchange below.
    receiver->stop();
    if (!request)
        co_return std::nullopt;

    if (const std::optional<QString> error = request->value(QStringLiteral("error"))) {
        if (*error == QLatin1String("access_denied"))
            co_return std::nullopt;
        fail("google.error");
    }
    const std::optional<QString> code = request->value(QStringLiteral("code"));
    if (!code)
        fail("google.noCode");
    // The redirect must be the same string as in the authorize address, because OAuth compares the
    // two. Errors of the exchange pass to the caller unchanged.
    QString idToken = co_await m_account.googleDesktopToken(*code, verifier, redirect, std::move(stop));
    // The code has been used up by the exchange, so the proof carries none.
    co_return ExternalProof{ExternalSignInConfig::googleProvider, std::move(idToken), nonce, std::nullopt,
                            std::nullopt};
}

// The receiver is borrowed from the calling flow, which owns it and stays suspended until this
// task ends. Both callbacks hold their own copy of the state.
QCoro::Task<std::optional<LoopbackRequest>> DesktopSignIn::awaitBrowser(LoopbackReceiver& receiver, QString path,
                                                                        QString state, QUrl url, std::stop_token stop)
{
    // Only a return that carries the state sent ends the wait: another process or page that finds the port gets
    // the page for "not done" and cannot end or steer the sign-in.
    LoopbackReceiver::Answer answer = [state](const LoopbackRequest& request) { return page(request, state); };
    LoopbackReceiver::Accepts accepts = [state](const LoopbackRequest& request) {
        return request.value(QStringLiteral("state")) == state;
    };
    // The wait is registered before the browser opens, so an early return is not missed.
    QCoro::Task<LoopbackRequest> waiting =
        receiver.receive(std::move(path), std::move(answer), m_timeout, std::move(accepts), stop);
    // QCoro tasks run from the call on, not from the first co_await, so receive() has to stay
    // above this line.
    co_await m_openBrowser(std::move(url));

    std::optional<LoopbackRequest> request;
    // Time-out and cancellation are the two expected ends without a return, and only the time-out
    // is logged. Other exceptions pass through to the caller.
    try {
        request = co_await std::move(waiting);
    } catch (const LoopbackTimeoutError&) {
        Log::info(QStringLiteral("auth.browser.timeout"));
        co_return std::nullopt;
    } catch (const CancellationError&) {
        co_return std::nullopt;
    }
    // Repeats the receiver's filter on the request that is actually used, so a flow never reads a
    // return with another state.
    if (request->value(QStringLiteral("state")) != state)
        fail("state");
    co_return request;
}

} // namespace vantrop
