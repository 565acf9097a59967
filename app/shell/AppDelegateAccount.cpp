// The application delegate's account operations for the delete-account box: the account read, the deletion code
// and the deletion, which leaves nothing of the user on this machine.
#include "app/shell/AppDelegate.h"
#include "app/shell/SavesCoordinator.h"

#include "app/ask/AskFeed.h"
#include "app/writebox/WriteBoxController.h"
#include "core/account/AccountDeletion.h"
#include "core/account/AccountInfo.h"
#include "core/account/CodeSent.h"
#include "core/account/SignInRules.h"
#include "core/foundation/Errors.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"

namespace vantrop {

// Asks the server first and falls back to the stored session when that read throws, so the box can
// still open on a failed request. Gives nullopt when neither source can tell whether the account
// has a password.
QCoro::Task<std::optional<AccountInfo>> AppDelegate::accountInfo()
{
    QPointer<AppDelegate> self(this);
    try {
        co_return co_await m_api->accountInfo();
    } catch (...) {
        Log::warn(QStringLiteral("account.read"), errorTypeName(std::current_exception()));
    }
    // The delegate may have been destroyed during the await; m_api must not be touched before this
    // check.
    if (!self)
        co_return std::nullopt;
    // Tests that hasPassword is known, not that it is true: a stored false passes and is returned
    // as false, an unset value gives nullopt.
    const std::optional<Session> session = m_api->currentSession();
    if (!session || !session->user.hasPassword)
        co_return std::nullopt;
    const SessionUser& user = session->user;
    co_return AccountInfo{user.email, user.displayName, *user.hasPassword, user.providers};
}

// Never lets a std::exception out: the QString alternative is the failure text to show.
QCoro::Task<std::variant<CodeSent, QString>> AppDelegate::sendDeleteCode()
{
    try {
        co_return co_await m_api->sendDeleteCode();
    } catch (const NeedLoginError&) {
        co_return L::text(QStringLiteral("settings.delete.sessionExpired"));
    } catch (const std::exception& error) {
        co_return SignInRules::deleteMessage(error);
    }
}

// Here nullopt means success and a string is the error to show. A failed request returns before
// any local data is touched, so the user can try again.
QCoro::Task<std::optional<QString>> AppDelegate::deleteAccount(AccountDeletion deletion)
{
    QPointer<AppDelegate> self(this);
    try {
        co_await m_api->deleteAccount(std::move(deletion));
    } catch (const NeedLoginError&) {
        co_return L::text(QStringLiteral("settings.delete.sessionExpired"));
    } catch (const std::exception& error) {
        co_return SignInRules::deleteMessage(error);
    }
    if (!self)
        co_return std::nullopt;
    clearAccountTraces();
    m_settings->update([](AppSettings& settings) {
        settings.lastEmail.reset();
        settings.dataOwner.reset();
        settings.pendingPreferences.clear();
    });
    m_settings->save();
    Log::info(QStringLiteral("auth.deleted"));
    // Runs after the clearing, so the status is refreshed from the emptied state.
    co_await refreshStatus();
    co_return std::nullopt;
}

void AppDelegate::clearAccountTraces()
{
    // The sign-out's local steps, then everything a later account must not find (clearLocalData).
    m_saves->closeSavedToast();
    clearLocalData();
}

} // namespace vantrop
