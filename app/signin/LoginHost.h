// What the sign-in pages need of the application: the account requests, the browser sign-in, the server switch and the
// entry into the signed-in state. The application delegate implements it.
#pragma once

#include "core/account/ExternalProof.h"
#include "core/foundation/Servers.h"

#include <QString>

#include <qcorotask.h>

namespace vantrop {

class AccountRequests;
class DesktopSignIn;

// Every operation is called on the main thread. The host outlives every model that holds it.
class LoginHost {
public:
    virtual ~LoginHost() = default;

    // The account requests over the application's one API client.
    virtual AccountRequests& account() = 0;
    // The browser sign-in (its open-browser operation is QDesktopServices::openUrl).
    virtual DesktopSignIn& browserSignIn() = 0;

    // Applies the server before an account request; returns once that server is in force.
    virtual QCoro::Task<> useServer(ServerChoice server) = 0;
    // Applies the server, signs in at the server with the browser's proof, stores the session and announces the
    // signed-in state itself (event "auth." + the provider). Throws the request's error.
    virtual QCoro::Task<> adoptSession(ExternalProof proof, ServerChoice server) = 0;
    // Moves the application to the signed-in state after a password sign-in ("auth.login"), a registration
    // ("auth.register") or a password reset ("auth.reset"); the e-mail is the trimmed one that signed in.
    virtual void didSignIn(const QString& event, ServerChoice server, const QString& email) = 0;
};

} // namespace vantrop
