/*
 * Holds what the pages show of a request: whether it runs, its pending text, its error and the
 * offer to set a password. The setters signal real changes only. A request ends in `fail` when it
 * throws, while `refuse` reports input that was never sent.
 */
#include "app/signin/LoginStatus.h"

#include "core/account/SignInRules.h"
#include "core/api/ApiError.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"

namespace vantrop {

void LoginStatus::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void LoginStatus::setPending(std::optional<QString> key)
{
    if (key == m_pending)
        return;
    m_pending = std::move(key);
    Q_EMIT pendingChanged();
}

void LoginStatus::setError(std::optional<QString> error)
{
    if (error == m_error)
        return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void LoginStatus::setOfferSetPassword(bool offer)
{
    if (offer == m_offerSetPassword)
        return;
    m_offerSetPassword = offer;
    Q_EMIT offerSetPasswordChanged();
}

void LoginStatus::setWaitingForBrowser(bool waiting)
{
    if (waiting == m_waitingForBrowser)
        return;
    m_waitingForBrowser = waiting;
    Q_EMIT waitingForBrowserChanged();
}

void LoginStatus::clearError()
{
    setError(std::nullopt);
    setOfferSetPassword(false);
}

// Leaves `busy` alone, since the model refuses input before it sets that flag.
void LoginStatus::refuse(const QString& message)
{
    setError(message);
    setOfferSetPassword(false);
}

void LoginStatus::fail(std::exception_ptr error, bool registering, bool onLogin)
{
    // Rethrowing lets the catch clauses sort the stored exception by type; the pointer must not be
    // null.
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& refused) {
        setError(SignInRules::message(refused, registering));
        // The offer needs both the login page and the server's password-not-set answer; other
        // failures withdraw an earlier offer.
        setOfferSetPassword(onLogin && SignInRules::isPasswordNotSet(refused));
    } catch (const std::exception& other) {
        Log::error(onLogin ? QStringLiteral("login.failed") : QStringLiteral("login.signUpFailed"), other);
        // The login page shows one general text, and the details go to the log.
        setError(onLogin ? L::text(QStringLiteral("login.failed")) : SignInRules::message(other, false));
        setOfferSetPassword(false);
    } catch (...) {
        Log::error(onLogin ? QStringLiteral("login.failed") : QStringLiteral("login.signUpFailed"),
                   std::current_exception());
        setError(onLogin ? L::text(QStringLiteral("login.failed")) : L::text(QStringLiteral("error.unknown")));
        setOfferSetPassword(false);
    }
    // Comes after the error is set, so a listener to busyChanged already finds the message.
    setBusy(false);
    setPending(std::nullopt);
}

} // namespace vantrop
