/*
 * Notes the stored account at construction and later tells whether it still stands, by a change
 * flag and a second look at the store.
 */
#include "core/library/SessionBinding.h"

#include "core/library/LocalDataOwner.h"

namespace vantrop {

SessionBinding::SessionBinding(ApiClient& api) : m_api(api)
{
    const std::optional<Session> session = api.sessions().load();
    m_hadSession = session.has_value();
    if (session)
        m_owner = ownerKey(session->user);
    m_subscription = api.sessionChanged().subscribe([changed = m_changed] { *changed = true; });
}

SessionBinding::~SessionBinding()
{
    m_api.sessionChanged().unsubscribe(m_subscription);
}

bool SessionBinding::holds() const
{
    // The flag catches a sign-out followed by a sign-in to the same account, where the keys would
    // match again.
    if (*m_changed || !m_hadSession)
        return false;
    const std::optional<Session> session = m_api.sessions().load();
    return session && ownerKey(session->user) == m_owner;
}

} // namespace vantrop
