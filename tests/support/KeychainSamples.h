// What the tests of the session store against a real Secret Service share: a session to save, and a wait for what
// the store's worker thread does.
#pragma once

#include "core/api/Session.h"

#include <QUuid>

#include <chrono>
#include <thread>

namespace vantrop::test {

// A session named by its access token, with text outside ASCII in the user's email and name.
inline Session keychainSession(const char* token)
{
    Session session{QString::fromLatin1(token), QStringLiteral("refresh-") + QLatin1String(token), {}};
    session.user.id = QUuid(QStringLiteral("6f1c2b7e-3a4d-4e5f-8a9b-0c1d2e3f4a5b"));
    session.user.email = QStringLiteral("r\u00E9ader@example.com");
    session.user.displayName = QStringLiteral("J\u00F6rg \U0001F600");
    return session;
}

// Polls `done` until it holds or fifteen seconds have passed.
template <class Done> bool eventually(Done done)
{
    using namespace std::chrono_literals;
    for (int i = 0; i < 300; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return done();
}

} // namespace vantrop::test
