// The application's session store against a real Secret Service (scripts/with-keyring.sh provides one).
#include "core/api/KeychainSessionStore.h"

#include "support/LogCapture.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace vantrop {
namespace {

TEST(KeychainSessionStoreService, KeepsTheSessionForTheNextProcess)
{
    const QString service = QStringLiteral("app.vantrop.Vantrop.test-") + QUuid::createUuid().toString(QUuid::Id128);
    const QString account = KeychainSessionStore::defaultAccount;
    test::LogCapture log;

    Session session{QStringLiteral("access"), QStringLiteral("refresh"), {}};
    session.user.email = QStringLiteral("a@b.c");
    session.user.providers = QStringList{QStringLiteral("apple")};
    {
        KeychainSessionStore first(service, account);
        EXPECT_FALSE(first.load());
        first.save(session);
    }
    {
        KeychainSessionStore second(service, account); // a new process reads the keychain afresh
        EXPECT_EQ(second.load(), session);
        second.clear();
    }
    KeychainSessionStore third(service, account);
    EXPECT_FALSE(third.load());
    EXPECT_TRUE(log.lines().isEmpty()) << log.text().toStdString();
}

} // namespace
} // namespace vantrop
