/*
 * Reduces an account to one comparable key and decides from it what a sign-in does with the local
 * data, so a recorded owner and the new user are compared in the same form.
 */
#include "core/library/LocalDataOwner.h"

#include "core/foundation/TextHelpers.h"
#include "core/foundation/UUIDv7.h"

namespace vantrop {

std::optional<QString> ownerKey(const SessionUser& user)
{
    if (user.id != zeroUUID() && !user.id.isNull())
        return user.id.toString(QUuid::WithoutBraces);
    if (!isNotBlank(user.email))
        return std::nullopt;
    return QStringLiteral("email:") + user.email.toLower();
}

LocalDataOwner::Action LocalDataOwner::action(const std::optional<QString>& dataOwner,
                                              const std::optional<QString>& lastEmail, const SessionUser& user)
{
    const std::optional<QString> key = ownerKey(user);
    if (!key)
        return Action::hold;
    if (dataOwner)
        return *dataOwner == *key ? Action::keep : Action::wipe;
    // No key was ever recorded here, so addresses are compared even when the user has an id.
    if (!lastEmail || lastEmail->compare(user.email, Qt::CaseInsensitive) == 0)
        return Action::claim;
    return Action::wipe;
}

} // namespace vantrop
