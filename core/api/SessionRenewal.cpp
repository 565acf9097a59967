#include "core/api/SessionRenewal.h"

#include "core/api/ApiClient.h"
#include "core/api/ApiReply.h"

namespace vantrop {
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

SessionRenewal::SessionRenewal(ApiClient& api) : m_api(api) {}

bool SessionRenewal::isSameAccount(const Session& sent, const Session& now) const
{
    if (!sent.user.id.isNull() && sent.user.id == now.user.id)
        return true;
    // A placeholder user has no id: only a renewal of the very session the request was sent with is the same.
    return sent.refreshToken == now.refreshToken ||
           (m_lastRenewal && m_lastRenewal->from == sent.refreshToken && m_lastRenewal->to == now.refreshToken);
}

QCoro::Task<Session> SessionRenewal::renewAfter401(QString rejectedToken, std::stop_token stop)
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

QCoro::Task<Session> SessionRenewal::runRenewal(QString rejectedToken)
{
    // Ends the shared renewal before its waiters resume, so that a later 401 starts a new one.
    struct EndRenewal {
        std::optional<SharedCompletion<Session>>& renewal;
        ~EndRenewal() { renewal.reset(); }
    } end{m_renewal};
    AsyncSemaphoreGuard gate = co_await m_refreshGate.acquire();
    co_return co_await refreshSession(std::move(rejectedToken));
}

QCoro::Task<Session> SessionRenewal::awaitUnlessStopped(SharedCompletion<Session> renewal, std::stop_token stop)
{
    if (!stop.stop_possible())
        co_return co_await renewal;
    OneShot<Session> outcome;
    std::stop_callback onStop(
        stop, [outcome]() mutable { outcome.setException(std::make_exception_ptr(CancellationError())); });
    spawnOnMain(forwardOutcome(renewal, outcome));
    co_return co_await outcome;
}

QCoro::Task<Session> SessionRenewal::refreshSession(QString rejectedToken, std::stop_token stop)
{
    SessionStore& sessions = m_api.sessions();
    const std::optional<Session> stored = sessions.load();
    if (!stored)
        throw NeedLoginError();
    if (stored->accessToken != rejectedToken)
        co_return *stored;

    // The body carries the refresh token and the reply both tokens: neither is ever logged.
    const QByteArray body = JSONValue::object({{QStringLiteral("refreshToken"), stored->refreshToken}}).data();
    std::optional<ApiClient::AuthData> auth;
    bool refused = false;
    try {
        const HTTPReply reply = co_await m_api.perform(HTTPMethod::post, QStringLiteral("/auth/refresh"), body,
                                                       std::nullopt, {}, std::move(stop));
        auth = ApiReply::decodeResponse<ApiClient::AuthData>(reply);
    } catch (const ApiError& error) {
        if (!error.isPermanent())
            throw;
        refused = true;
    }

    // Compare and set: the store may have changed while the renewal was under way.
    std::optional<Session> renewed;
    if (!refused)
        renewed = Session{auth->accessToken, auth->refreshToken, auth->user ? *auth->user : stored->user};
    const SessionSwap swap = sessions.replaceIf(stored->refreshToken, renewed);
    if (swap.replaced) {
        if (refused) {
            m_api.sessionChanged().emit();
            throw NeedLoginError();
        }
        m_lastRenewal = Renewal{stored->refreshToken, renewed->refreshToken};
        co_return *renewed;
    }
    // The renewed tokens are dropped: their refresh token would stay live on the server.
    if (renewed)
        m_api.revokeInBackground(renewed->refreshToken);
    if (!swap.stored)
        throw NeedLoginError();
    co_return *swap.stored;
}

} // namespace vantrop
