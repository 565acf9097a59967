// A host of the sign-in windows whose requests never come back unless scripted, whose browser never returns and
// whose sync before a sign-out waits until released: windows can be shown in their busy states.
#pragma once

#include "app/signin/LoginHost.h"
#include "app/signin/SignOutHost.h"
#include "core/account/AccountRequests.h"
#include "core/account/DesktopSignIn.h"
#include "core/api/ApiClient.h"
#include "core/api/InMemorySessionStore.h"
#include "core/foundation/Async.h"
#include "support/FakeTransport.h"

#include <chrono>
#include <memory>

namespace vantrop::test {

class StillHost : public LoginHost, public SignOutHost {
public:
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    ApiClient client{transport,
                     std::make_shared<InMemorySessionStore>(),
                     [] { return QUrl(QStringLiteral("https://api.test")); },
                     ClientInfo{QStringLiteral("1.0"), false},
                     [] { return QString(); },
                     transport->clockFunction()};
    AccountRequests requests{client};
    DesktopSignIn desktop{requests, [](QUrl) -> QCoro::Task<> { co_return; }, QStringLiteral("g"), QStringLiteral("a"),
                          std::chrono::seconds(10)};
    OneShot<> syncGate;                                // releases the sync before a sign-out
    SignOut::Step syncStep = SignOut::Step::signOut(); // what it answers then
    int signOuts = 0;

    AccountRequests& account() override { return requests; }
    DesktopSignIn& browserSignIn() override { return desktop; }
    QCoro::Task<> useServer(ServerChoice) override { co_return; }
    QCoro::Task<> adoptSession(ExternalProof, ServerChoice) override { co_return; }
    void didSignIn(const QString&, ServerChoice, const QString&) override {}
    QCoro::Task<SignOut::Step> syncBeforeSignOut(bool) override
    {
        co_await syncGate;
        co_return syncStep;
    }
    void signOut() override { ++signOuts; }
};

} // namespace vantrop::test
