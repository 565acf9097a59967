// Against a real Secret Service (scripts/with-keyring.sh provides one).
#include "platform/secret/SecretStore.h"

#include "support/KeyringSession.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QUuid>

#include <gtest/gtest.h>

#include <future>
#include <mutex>

namespace vantrop::platform {
namespace {

using Status = SecretStatus;
using namespace std::chrono_literals;
using Attributes = QMap<QString, QString>;

const QString secretsName = QStringLiteral("org.freedesktop.secrets");
const QString servicePath = QStringLiteral("/org/freedesktop/secrets");
const QString serviceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString schemaName = QStringLiteral("app.vantrop.Vantrop.GenericSecret");

QDBusMessage callSecrets(const QString& path, const QString& interface, const QString& method,
                         const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(secretsName, path, interface, method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 10000);
}

// The items as earlier builds wrote and read them through libsecret's schema: the schema name as "xdg:schema", the
// service as the label. The fixture talks to the service in the clear ("plain"), as a test may.
class OldItems {
public:
    OldItems()
    {
        qDBusRegisterMetaType<Attributes>();
        const QDBusMessage reply = callSecrets(servicePath, serviceInterface, QStringLiteral("OpenSession"),
                                               {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2)
            m_session = qdbus_cast<QDBusObjectPath>(reply.arguments().at(1));
    }

    static Attributes attributes(const QString& service, const QString& account)
    {
        return {{QStringLiteral("xdg:schema"), schemaName},
                {QStringLiteral("service"), service},
                {QStringLiteral("account"), account}};
    }

    bool write(const QString& service, const QString& account, const QByteArray& secret) const
    {
        QDBusArgument value;
        value.beginStructure();
        value << m_session << QByteArray() << secret << QStringLiteral("text/plain");
        value.endStructure();
        const QVariantMap properties{
            {QStringLiteral("org.freedesktop.Secret.Item.Label"), service},
            {QStringLiteral("org.freedesktop.Secret.Item.Attributes"),
             QVariant::fromValue(attributes(service, account))},
        };
        const QDBusMessage reply = callSecrets(
            servicePath + QStringLiteral("/aliases/default"), QStringLiteral("org.freedesktop.Secret.Collection"),
            QStringLiteral("CreateItem"), {properties, QVariant::fromValue(value), true});
        return reply.type() == QDBusMessage::ReplyMessage;
    }

    // The unlocked items that the old attributes find.
    static QList<QDBusObjectPath> find(const QString& service, const QString& account)
    {
        const QDBusMessage reply = callSecrets(servicePath, serviceInterface, QStringLiteral("SearchItems"),
                                               {QVariant::fromValue(attributes(service, account))});
        return reply.arguments().isEmpty() ? QList<QDBusObjectPath>{}
                                           : qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0));
    }

    std::optional<QByteArray> read(const QDBusObjectPath& item) const
    {
        const QDBusMessage reply = callSecrets(item.path(), QStringLiteral("org.freedesktop.Secret.Item"),
                                               QStringLiteral("GetSecret"), {QVariant::fromValue(m_session)});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        const QDBusArgument argument = reply.arguments().at(0).value<QDBusArgument>();
        QDBusObjectPath session;
        QByteArray parameters, value;
        QString contentType;
        argument.beginStructure();
        argument >> session >> parameters >> value >> contentType;
        argument.endStructure();
        return value;
    }

    static QVariant property(const QDBusObjectPath& item, const QString& name)
    {
        const QDBusMessage reply =
            callSecrets(item.path(), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                        {QStringLiteral("org.freedesktop.Secret.Item"), name});
        return reply.arguments().isEmpty() ? QVariant() : qdbus_cast<QDBusVariant>(reply.arguments().at(0)).variant();
    }

    bool open() const { return !m_session.path().isEmpty(); }

private:
    QDBusObjectPath m_session;
};

// Runs a store call on a thread of its own while this one serves the event loop (a service in this process answers
// from it).
template <typename Call> auto offThread(Call call)
{
    auto result = std::async(std::launch::async, std::move(call));
    while (result.wait_for(5ms) != std::future_status::ready)
        QCoreApplication::processEvents();
    return result.get();
}

// A Secret Service in this process, in place of the keyring, that offers only the clear transport or answers the
// key agreement with a value no sound service sends; it records the methods called.
class FakeSecrets final : public QDBusVirtualObject {
public:
    enum class Answer { refuseAgreement, publicValueOne, publicValueEmpty, publicValuePrime };

    explicit FakeSecrets(Answer answer)
        : m_answer(answer),
          m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-secrets")))
    {
        m_registered = m_bus.registerVirtualObject(servicePath, this, QDBusConnection::SubPath) &&
                       m_bus.registerService(secretsName);
    }
    ~FakeSecrets() override
    {
        m_bus.unregisterService(secretsName);
        m_bus.unregisterObject(servicePath, QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-secrets"));
    }

    bool registered() const { return m_registered; }
    QStringList calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        QString call = message.member();
        if (call == QLatin1String("OpenSession") && !message.arguments().isEmpty())
            call += QLatin1Char(' ') + message.arguments().at(0).toString();
        {
            std::lock_guard lock(m_mutex);
            m_calls.append(call);
        }
        const QDBusObjectPath item(servicePath + QStringLiteral("/collection/login/1"));
        const QDBusObjectPath session(servicePath + QStringLiteral("/session/1"));
        if (message.member() == QLatin1String("SearchItems"))
            return connection.send(message.createReply(
                {QVariant::fromValue(QList<QDBusObjectPath>{item}), QVariant::fromValue(QList<QDBusObjectPath>{})}));
        if (message.member() == QLatin1String("ReadAlias"))
            return connection.send(message.createReply(
                {QVariant::fromValue(QDBusObjectPath(servicePath + QStringLiteral("/collection/login")))}));
        if (message.member() == QLatin1String("Get"))
            return connection.send(message.createReply({QVariant::fromValue(QDBusVariant(false))}));
        if (message.member() == QLatin1String("OpenSession")) {
            if (call == QLatin1String("OpenSession plain"))
                return connection.send(
                    message.createReply({QVariant::fromValue(QDBusVariant(QString())), QVariant::fromValue(session)}));
            QByteArray value;
            switch (m_answer) {
            case Answer::refuseAgreement:
                return connection.send(
                    message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.NotSupported"),
                                             QStringLiteral("Algorithm is not supported")));
            case Answer::publicValueOne:
                value = QByteArray(1, '\x01');
                break;
            case Answer::publicValueEmpty:
                break;
            case Answer::publicValuePrime: // p - 1, the other value of order two
                value = QByteArray::fromHex("FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA6"
                                            "3B139B22514A08798E3404DDEF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245"
                                            "E485B576625E7EC6F44C42E9A637ED6B0BFF5CB6F406B7EDEE386BFB5A899FA5AE9F2411"
                                            "7C4B1FE649286651ECE65381FFFFFFFFFFFFFFFE");
                break;
            }
            return connection.send(
                message.createReply({QVariant::fromValue(QDBusVariant(value)), QVariant::fromValue(session)}));
        }
        return connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                                        QStringLiteral("not expected")));
    }

private:
    Answer m_answer;
    QDBusConnection m_bus;
    bool m_registered = false;
    mutable std::mutex m_mutex;
    QStringList m_calls;
};

class SecretServiceStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<SecretStore> secrets = makeSecretServiceStore();
    // A service of its own per test, so runs never meet each other's items.
    const QString service = QStringLiteral("app.vantrop.Vantrop.test-") + QUuid::createUuid().toString(QUuid::Id128);

    void TearDown() override
    {
        // Whatever a test did to the daemon, the next one finds it running and unlocked.
        if (test::KeyringSession::available() && test::KeyringSession::daemonPid() == 0)
            test::KeyringSession::start();
        secrets->clear(service, QStringLiteral("default"));
        secrets->clear(service, QStringLiteral("other"));
    }
};

TEST_F(SecretServiceStoreTest, StoresReplacesAndClearsOneItem)
{
    const QString account = QStringLiteral("default");
    EXPECT_EQ(secrets->lookup(service, account).status, Status::itemNotFound);
    EXPECT_EQ(secrets->clear(service, account), Status::itemNotFound);

    ASSERT_EQ(secrets->store(service, account, R"({"accessToken":"a"})"), Status::success);
    SecretLookup found = secrets->lookup(service, account);
    EXPECT_EQ(found.status, Status::success);
    EXPECT_EQ(found.secret, QByteArray(R"({"accessToken":"a"})"));

    const QByteArray unicode = QStringLiteral("{\"displayName\":\"J\u00F6rg \U0001F600\"}").toUtf8();
    ASSERT_EQ(secrets->store(service, account, unicode), Status::success);
    EXPECT_EQ(secrets->lookup(service, account).secret, unicode);

    EXPECT_EQ(secrets->clear(service, account), Status::success);
    EXPECT_EQ(secrets->lookup(service, account).status, Status::itemNotFound);
}

TEST_F(SecretServiceStoreTest, ItemsAreAddressedByServiceAndAccount)
{
    ASSERT_EQ(secrets->store(service, QStringLiteral("default"), "one"), Status::success);
    ASSERT_EQ(secrets->store(service, QStringLiteral("other"), "two"), Status::success);
    EXPECT_EQ(secrets->lookup(service, QStringLiteral("default")).secret, QByteArray("one"));
    EXPECT_EQ(secrets->lookup(service, QStringLiteral("other")).secret, QByteArray("two"));
    EXPECT_EQ(secrets->lookup(service + QStringLiteral("x"), QStringLiteral("default")).status, Status::itemNotFound);

    EXPECT_EQ(secrets->clear(service, QStringLiteral("other")), Status::success);
    EXPECT_EQ(secrets->lookup(service, QStringLiteral("default")).secret, QByteArray("one"));
}

// A locked collection is its own answer, never "no item", and no call raises an unlock prompt (in this session a
// prompt would be dismissed at once, so a call that tried one answers "no item" or runs into the bound).
TEST_F(SecretServiceStoreTest, ALockedCollectionAnswersLockedAndKeepsTheItem)
{
    ASSERT_TRUE(test::KeyringSession::available());
    const QString account = QStringLiteral("default");
    ASSERT_EQ(secrets->store(service, account, "kept"), Status::success);
    ASSERT_TRUE(test::KeyringSession::lockDefaultCollection());

    const SecretLookup locked = secrets->lookup(service, account);
    EXPECT_EQ(locked.status, Status::locked);
    EXPECT_FALSE(locked.secret);
    EXPECT_EQ(secrets->lookup(service + QStringLiteral("x"), account).status, Status::itemNotFound);
    EXPECT_EQ(secrets->store(service, account, "replaced"), Status::locked);
    EXPECT_EQ(secrets->clear(service, account), Status::locked);

    ASSERT_TRUE(test::KeyringSession::restart()); // the login keyring comes back unlocked
    const std::unique_ptr<SecretStore> fresh = makeSecretServiceStore();
    EXPECT_EQ(fresh->lookup(service, account).secret, QByteArray("kept"));
    EXPECT_EQ(secrets->lookup(service, account).secret, QByteArray("kept"));
}

TEST_F(SecretServiceStoreTest, AStoppedServiceTimesOutAndAStartedOneAnswersAgain)
{
    ASSERT_TRUE(test::KeyringSession::available());
    const QString account = QStringLiteral("default");
    const std::unique_ptr<SecretStore> bounded = makeSecretServiceStore(std::chrono::milliseconds(500));
    ASSERT_EQ(bounded->store(service, account, "one"), Status::success);
    {
        test::PausedKeyring paused;
        ASSERT_TRUE(paused.paused());
        EXPECT_EQ(bounded->lookup(service, account).status, Status::timedOut);
        EXPECT_EQ(bounded->store(service, account, "two"), Status::timedOut);
    }
    // The call that ran out may still land once the daemon goes on; the next one answers in order after it.
    EXPECT_EQ(bounded->store(service, account, "three"), Status::success);
    EXPECT_EQ(bounded->lookup(service, account).secret, QByteArray("three"));

    ASSERT_TRUE(test::KeyringSession::stop());
    EXPECT_EQ(bounded->lookup(service, account).status, Status::notAvailable);
    EXPECT_EQ(bounded->store(service, account, "four"), Status::notAvailable);
    ASSERT_TRUE(test::KeyringSession::start());
    EXPECT_EQ(bounded->lookup(service, account).secret, QByteArray("three"));
}

} // namespace
} // namespace vantrop::platform

namespace vantrop::platform {
namespace {

// A session kept by an earlier build is found, replaced and cleared by this one, and what this one keeps, the old
// attributes find, with the same label.
TEST_F(SecretServiceStoreTest, ItemsOfTheEarlierAttributesAreSharedBothWays)
{
    const OldItems old;
    ASSERT_TRUE(old.open());
    const QString account = QStringLiteral("default");
    ASSERT_TRUE(old.write(service, account, R"({"accessToken":"old"})"));
    EXPECT_EQ(secrets->lookup(service, account).secret, QByteArray(R"({"accessToken":"old"})"));

    const QByteArray unicode = QStringLiteral("{\"displayName\":\"J\u00F6rg\"}").toUtf8();
    ASSERT_EQ(secrets->store(service, account, unicode), Status::success);
    const QList<QDBusObjectPath> items = OldItems::find(service, account);
    ASSERT_EQ(items.size(), 1); // replaced, not added beside it
    EXPECT_EQ(old.read(items.front()), unicode);
    EXPECT_EQ(OldItems::property(items.front(), QStringLiteral("Label")).toString(), service);
    EXPECT_EQ(qdbus_cast<Attributes>(OldItems::property(items.front(), QStringLiteral("Attributes"))),
              OldItems::attributes(service, account));

    EXPECT_EQ(secrets->clear(service, account), Status::success);
    EXPECT_TRUE(OldItems::find(service, account).isEmpty());
}

// Each call agrees on a key of its own: secrets of every length around the cipher's block come back whole, and over
// this many sessions some shared values start with zero bytes, which the key derivation must keep.
TEST_F(SecretServiceStoreTest, EverySessionCarriesSecretsOfAnyLengthWhole)
{
    const QString account = QStringLiteral("default");
    for (int length = 0; length <= 40; ++length) { // empty, short, one block exactly, more than two
        QByteArray secret(length, '\0');
        for (int i = 0; i < length; ++i)
            secret[i] = static_cast<char>((length * 31 + i * 7) & 0xFF);
        SCOPED_TRACE(length);
        ASSERT_EQ(secrets->store(service, account, secret), Status::success);
        for (int read = 0; read < 10; ++read) {
            const SecretLookup found = secrets->lookup(service, account);
            ASSERT_EQ(found.status, Status::success);
            ASSERT_EQ(found.secret, secret);
        }
    }
}

// A service that offers no sound key agreement gets no secret and is sent none: every call answers failed, and the
// clear transport is never asked for.
TEST_F(SecretServiceStoreTest, WithoutASoundKeyAgreementNothingTravels)
{
    ASSERT_TRUE(test::KeyringSession::available());
    struct Case {
        const char* name;
        FakeSecrets::Answer answer;
    };
    const Case cases[] = {
        {"refused", FakeSecrets::Answer::refuseAgreement},
        {"public value one", FakeSecrets::Answer::publicValueOne},
        {"empty public value", FakeSecrets::Answer::publicValueEmpty},
        {"public value p - 1", FakeSecrets::Answer::publicValuePrime},
    };
    ASSERT_TRUE(test::KeyringSession::stop());
    const QString account = QStringLiteral("default");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSecrets fake(c.answer);
        ASSERT_TRUE(fake.registered());
        const std::unique_ptr<SecretStore> store = makeSecretServiceStore(2s);
        EXPECT_EQ(offThread([&] { return store->lookup(service, account).status; }), Status::failed);
        EXPECT_EQ(offThread([&] { return store->store(service, account, "never sent"); }), Status::failed);
        const QString agreement = QStringLiteral("OpenSession dh-ietf1024-sha256-aes128-cbc-pkcs7");
        QStringList calls = fake.calls();
        calls.removeAll(QStringLiteral("Close")); // a session opened is closed, whenever that arrives
        // The first Get asks whether every collection is locked (the fake answers no list).
        EXPECT_EQ(calls, (QStringList{QStringLiteral("Get"), QStringLiteral("SearchItems"), agreement,
                                      QStringLiteral("ReadAlias"), QStringLiteral("Get"), agreement}));
    }
    ASSERT_TRUE(test::KeyringSession::start());
}

} // namespace
} // namespace vantrop::platform
