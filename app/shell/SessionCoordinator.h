// The account's session: the sign-in (LoginHost) and the sign-out (SignOutHost) with the last sync before it, the
// server switch, and the check that the local data belongs to the signed-in account. The delegate owns it.
#pragma once

#include "app/signin/LoginHost.h"
#include "app/signin/SignOutHost.h"
#include "core/foundation/AppSettings.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

namespace vantrop {

class AppDelegate;
struct ExternalProof;

class SessionCoordinator : public QObject, public LoginHost, public SignOutHost {
    Q_OBJECT
public:
    explicit SessionCoordinator(AppDelegate& app);
    ~SessionCoordinator() override;

    // LoginHost.
    AccountRequests& account() override;
    DesktopSignIn& browserSignIn() override;
    QCoro::Task<> useServer(ServerChoice choice) override;
    void didSignIn(const QString& event, ServerChoice server, const QString& email) override;
    QCoro::Task<> adoptSession(ExternalProof proof, ServerChoice server) override;
    // SignOutHost.
    QCoro::Task<SignOut::Step> syncBeforeSignOut(bool failed) override;
    void signOut() override;
    // The tray's sign-out: the box when something would be lost, else at once.
    void requestSignOut();

    // The local data and the signed-in account.
    QCoro::Task<> checkDataOwner(AppSettings snapshot);
    QCoro::Task<> syncAtStart(AppSettings snapshot);
    // Whether the local data belongs to the signed-in account (rounds and pushes need it).
    bool dataBelongsToSession() const;
    // Drops what a sign-out leaves behind for the same account: it must not survive another account's sign-in.
    void clearLocalData();
    // The API client's session was stored or removed: every view that shows it hears of it.
    void sessionChanged();
    // A session the keychain gave only after the start answered "none" (it was locked or not running yet).
    void sessionFoundLate();
    // Whether the sidebar opens once the sign-in window has signed the user in.
    bool sidebarAfterLogin() const { return m_sidebarAfterLogin; }
    void setSidebarAfterLogin(bool on) { m_sidebarAfterLogin = on; }

private:
    QCoro::Task<> checkThenSignOut();
    QCoro::Task<> finalSync();
    QCoro::Task<> syncAfterSignIn(AppSettings snapshot);
    QCoro::Task<> afterSignOut();

    AppDelegate& m_app;
    bool m_checkingSignOut = false;
    bool m_sidebarAfterLogin = false;
};

} // namespace vantrop
