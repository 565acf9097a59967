// The signed-in account a piece of work started with, so that its result never reaches the next account.
#pragma once

#include "core/api/ApiClient.h"

#include <QString>

#include <atomic>
#include <memory>
#include <optional>

namespace vantrop {

// Notes the stored session's owner key when made and watches for sign-outs and sign-ins (not renewals). Confined to
// the thread of the client's session changes; the client must outlive it.
class SessionBinding {
public:
    explicit SessionBinding(ApiClient& api);
    SessionBinding(const SessionBinding&) = delete;
    SessionBinding& operator=(const SessionBinding&) = delete;
    ~SessionBinding();

    // True while no session was stored anew or removed since construction and the stored session still has the
    // owner key noted then.
    bool holds() const;

private:
    ApiClient& m_api;
    std::optional<QString> m_owner;
    bool m_hadSession = false;
    std::shared_ptr<std::atomic<bool>> m_changed = std::make_shared<std::atomic<bool>>(false);
    EventSubscription m_subscription;
};

} // namespace vantrop
