// What the sign-out box needs of the application: a bounded last sync and the sign-out itself. The application
// delegate implements it.
#pragma once

#include "core/library/SignOut.h"

#include <qcorotask.h>

namespace vantrop {

// Called on the main thread.
class SignOutHost {
public:
    virtual ~SignOutHost() = default;

    // Sends what the retry queue holds (and pending preferences) within SignOut::syncLimit when the network is up
    // and a session exists, then answers SignOut::step() for the items still queued: offline when the network was
    // down, failed = `afterSyncRequest` (true after the sync-first button). Never throws.
    virtual QCoro::Task<SignOut::Step> syncBeforeSignOut(bool afterSyncRequest) = 0;
    // Signs out at once; the retry queue keeps its items.
    virtual void signOut() = 0;
};

} // namespace vantrop
