// Which account owns the local data (retry queue, recent saves, pending preference changes), and what a sign-in
// does with it.
#pragma once

#include "core/api/Session.h"

#include <QString>

#include <optional>

namespace vantrop {

// The key of the account that owns local data: the user id in lower case, or "email:" and the lower-case address
// for a user the server sent without an id. None for such a user without an address: an unknown owner, which is
// never the owner of anything.
std::optional<QString> ownerKey(const SessionUser& user);

struct LocalDataOwner {
    // keep: the data is the user's. claim: nobody owns it yet and it becomes the user's. wipe: it belongs to
    // another account. hold: the user's account is unknown; the data is neither kept for nor claimed by it, and
    // queued posts stay unsent until the owner is known.
    enum class Action { keep, claim, wipe, hold };

    // With a recorded owner: keep when it equals the user's key exactly, else wipe. Without: claim when no address
    // was used before or it equals the user's ignoring case, else wipe. An unknown owner always gives hold.
    static Action action(const std::optional<QString>& dataOwner, const std::optional<QString>& lastEmail,
                         const SessionUser& user);

    LocalDataOwner() = delete;
};

} // namespace vantrop
