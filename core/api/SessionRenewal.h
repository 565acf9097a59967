// The renewal of the stored session after a 401: one at a time, shared by every request that waits for it.
#pragma once

#include "core/api/Session.h"
#include "core/foundation/Async.h"
#include "core/foundation/AsyncSemaphore.h"

#include <QString>

#include <QCoroTask>

#include <optional>
#include <stop_token>

namespace vantrop {

class ApiClient;

// Owned by its ApiClient and confined to the main thread with it (its refresh gate is). Sends "/auth/refresh"
// through the client and keeps the session store and the client's sessionChanged up to date.
class SessionRenewal {
public:
    explicit SessionRenewal(ApiClient& api);
    SessionRenewal(const SessionRenewal&) = delete;
    SessionRenewal& operator=(const SessionRenewal&) = delete;

    // The renewal after `rejectedToken` got a 401: joins the one under way, else starts one; `stop` ends only this
    // caller's wait.
    QCoro::Task<Session> renewAfter401(QString rejectedToken, std::stop_token stop);
    // Renews the session after `rejectedToken` got a 401; call only while holding refreshGate(). A result that
    // arrives after the stored session was replaced or removed (a sign-out or a new sign-in meanwhile) is dropped
    // and the session stored now is answered (NeedLoginError when there is none).
    QCoro::Task<Session> refreshSession(QString rejectedToken, std::stop_token stop = {});
    // Whether a request sent with `sent` may be retried with `now`: the same user, or a renewal of `sent`.
    bool isSameAccount(const Session& sent, const Session& now) const;
    AsyncSemaphore& refreshGate() { return m_refreshGate; }

private:
    // Holds the refresh gate and renews, with no caller's stop token.
    QCoro::Task<Session> runRenewal(QString rejectedToken);
    static QCoro::Task<Session> awaitUnlessStopped(SharedCompletion<Session> renewal, std::stop_token stop);

    ApiClient& m_api;
    AsyncSemaphore m_refreshGate;
    std::optional<SharedCompletion<Session>> m_renewal; // the renewal under way
    struct Renewal {
        QString from, to; // refresh tokens before and after
    };
    std::optional<Renewal> m_lastRenewal;
};

} // namespace vantrop
