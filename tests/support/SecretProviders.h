// The Secret Services a user may keep secrets in, each run in the session of scripts/with-keyring.sh: its
// gnome-keyring, KeePassXC's Secret Service integration over a database made here, and KWallet's daemon over a wallet
// made here. Another one takes the service's name while the session's gnome-keyring is stopped; gnome-keyring is
// started again when it ends. Each can lock its default collection and unlock it again without a prompt, as the user
// would with the password.
//
//     auto provider = test::SecretProvider::make(test::SecretProvider::Kind::keepassxc);
//     if (const QString why = provider->unavailable(); !why.isEmpty())
//         GTEST_SKIP() << why.toStdString();
//     ASSERT_TRUE(provider->start());
//     ASSERT_TRUE(provider->lock());
//     ASSERT_TRUE(provider->unlock());
#pragma once

#include "support/KeyringSession.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <array>
#include <chrono>
#include <memory>
#include <thread>

namespace vantrop::test {

class SecretProvider {
public:
    enum class Kind { gnomeKeyring, keepassxc, kwallet };

    static constexpr std::array<Kind, 3> kinds{Kind::gnomeKeyring, Kind::keepassxc, Kind::kwallet};

    virtual ~SecretProvider() = default;
    static std::unique_ptr<SecretProvider> make(Kind kind);
    // The kind as a part of a test's name.
    static const char* testName(Kind kind)
    {
        switch (kind) {
        case Kind::gnomeKeyring:
            return "GnomeKeyring";
        case Kind::keepassxc:
            return "KeePassXC";
        case Kind::kwallet:
            return "KWallet";
        }
        return "";
    }

    virtual const char* name() const = 0;
    // Why the provider cannot run in this session; empty when it can.
    virtual QString unavailable() const
    {
        return KeyringSession::available() ? QString() : QStringLiteral("not inside scripts/with-keyring.sh");
    }
    // Runs it as the session's Secret Service, its default collection unlocked.
    virtual bool start() = 0;
    // Ends it; the session's gnome-keyring runs again, unlocked.
    virtual void stop() = 0;
    virtual bool lock() = 0;
    virtual bool unlock() = 0;

protected:
    static QDBusMessage callSecrets(const QString& path, const QString& interface, const QString& method,
                                    const QVariantList& arguments = {})
    {
        QDBusMessage message =
            QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"), path, interface, method);
        message.setArguments(arguments);
        return QDBusConnection::sessionBus().call(message, QDBus::Block, 10000);
    }

    // The collection of the "default" alias, empty while there is none.
    static QString defaultCollection()
    {
        const QDBusMessage reply =
            callSecrets(QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"),
                        QStringLiteral("ReadAlias"), {QStringLiteral("default")});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
            return {};
        const QString path = qdbus_cast<QDBusObjectPath>(reply.arguments().at(0)).path();
        return path == QLatin1String("/") ? QString() : path;
    }

    static bool defaultCollectionLocked()
    {
        const QDBusMessage reply =
            callSecrets(defaultCollection(), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                        {QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("Locked")});
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
               qdbus_cast<QDBusVariant>(reply.arguments().at(0)).variant().toBool();
    }

    template <class Done> static bool waitUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        using namespace std::chrono_literals;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }

    static bool serviceNameOwned()
    {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.freedesktop.secrets"));
    }

    // Ends a daemon of ours and waits until the service's name is free.
    static void end(QProcess& process)
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(3000)) {
                process.kill();
                process.waitForFinished(3000);
            }
        }
        waitUntil([] { return !serviceNameOwned(); }, std::chrono::seconds(5));
    }

    static QString missingProgram(const QStringList& programs)
    {
        for (const QString& program : programs)
            if (QStandardPaths::findExecutable(program).isEmpty())
                return program + QStringLiteral(" is not installed (scripts/setup.sh installs it)");
        return {};
    }
};

class GnomeKeyringProvider final : public SecretProvider {
public:
    const char* name() const override { return "gnome-keyring"; }
    bool start() override { return KeyringSession::daemonPid() != 0 || KeyringSession::start(); }
    void stop() override
    {
        if (KeyringSession::daemonPid() == 0)
            KeyringSession::start();
        else if (defaultCollectionLocked())
            KeyringSession::unlockDefaultCollection();
    }
    bool lock() override { return KeyringSession::lockDefaultCollection(); }
    bool unlock() override { return KeyringSession::unlockDefaultCollection() && !defaultCollectionLocked(); }
};

// KeePassXC with its Secret Service integration on (no confirmation asked for access or deletion), over a database
// with a password whose root group it exposes, opened with the password on standard input. Locked and unlocked (with
// the password) through KeePassXC's own interface, as its window's commands do.
class KeePassXcProvider final : public SecretProvider {
public:
    const char* name() const override { return "KeePassXC"; }
    QString unavailable() const override
    {
        const QString why = SecretProvider::unavailable();
        return why.isEmpty() ? missingProgram({QStringLiteral("keepassxc"), QStringLiteral("keepassxc-cli")}) : why;
    }

    bool start() override
    {
        if (!m_dir.isValid() || !KeyringSession::stop() || !makeDatabase())
            return false;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("keepassxc.log")));
        // The password from a file: KeePassXC reads standard input only once it has come up.
        if (!write(QStringLiteral("password"), password + "\n"))
            return false;
        m_process.setStandardInputFile(m_dir.filePath(QStringLiteral("password")));
        m_process.start(QStringLiteral("keepassxc"),
                        {QStringLiteral("--pw-stdin"), QStringLiteral("--config"),
                         m_dir.filePath(QStringLiteral("keepassxc.ini")), QStringLiteral("--localconfig"),
                         m_dir.filePath(QStringLiteral("keepassxc-local.ini")), database()});
        if (!m_process.waitForStarted(10000))
            return false;
        return waitUntil([] { return !defaultCollection().isEmpty() && !defaultCollectionLocked(); });
    }

    void stop() override
    {
        end(m_process);
        KeyringSession::start();
    }

    // The service's Lock asks for a prompt first; the window's own command locks at once, as the user's would.
    bool lock() override
    {
        return callWindow(QStringLiteral("lockAllDatabases"), {}) &&
               waitUntil([] { return defaultCollectionLocked(); });
    }

    bool unlock() override
    {
        return callWindow(QStringLiteral("openDatabase"), {database(), QString::fromLatin1(password)}) &&
               waitUntil([] { return !defaultCollectionLocked(); });
    }

    QString log() const
    {
        QFile file(m_dir.filePath(QStringLiteral("keepassxc.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    static inline const QByteArray password = "throwaway-database-password";
    QTemporaryDir m_dir;
    QProcess m_process;

    QString database() const { return m_dir.filePath(QStringLiteral("secrets.kdbx")); }

    static bool callWindow(const QString& method, const QVariantList& arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QStringLiteral("org.keepassxc.KeePassXC.MainWindow"), QStringLiteral("/keepassxc"),
            QStringLiteral("org.keepassxc.KeePassXC.MainWindow"), method);
        message.setArguments(arguments);
        return QDBusConnection::sessionBus().call(message, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage;
    }

    bool write(const QString& file, const QByteArray& text) const
    {
        QFile out(m_dir.filePath(file));
        return out.open(QIODevice::WriteOnly) && out.write(text) == text.size();
    }

    bool makeDatabase()
    {
        if (QFile::exists(database()))
            return true;
        // The root group is exposed as the service's collection (the database's FDO_SECRETS_EXPOSED_GROUP).
        const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<KeePassFile>
  <Meta>
    <DatabaseName>secrets</DatabaseName>
    <CustomData><Item><Key>FDO_SECRETS_EXPOSED_GROUP</Key><Value>{00000000-0000-0000-0000-000000000001}</Value></Item></CustomData>
  </Meta>
  <Root><Group><UUID>AAAAAAAAAAAAAAAAAAAAAQ==</UUID><Name>secrets</Name></Group></Root>
</KeePassFile>
)";
        const QByteArray ini =
            "[General]\nConfigVersion=2\nSingleInstance=false\nOpenPreviousDatabasesOnStartup=false\n"
            "[FdoSecrets]\nEnabled=true\nConfirmAccessItem=false\nConfirmDeleteItem=false\n"
            "ShowNotification=false\n[GUI]\nShowTrayIcon=false\n[Security]\nLockDatabaseIdle=false\n";
        if (!write(QStringLiteral("secrets.xml"), xml) || !write(QStringLiteral("keepassxc.ini"), ini))
            return false;
        QProcess import;
        import.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        import.start(QStringLiteral("keepassxc-cli"),
                     {QStringLiteral("import"), QStringLiteral("--quiet"), QStringLiteral("--set-password"),
                      QStringLiteral("--decryption-time"), QStringLiteral("100"),
                      m_dir.filePath(QStringLiteral("secrets.xml")), database()});
        if (!import.waitForStarted(10000))
            return false;
        import.write(password + "\n" + password + "\n");
        import.closeWriteChannel();
        return import.waitForFinished(30000) && import.exitCode() == 0 && QFile::exists(database());
    }
};

// KWallet's daemon with its Secret Service API on, over the wallet "kdewallet" that the daemon's PAM entry makes and
// opens with a password hash (no dialog), as at the user's login. A wallet made while the daemon runs becomes a
// collection at its next start. The service reports the collection locked until a client unlocks it through the
// service, which asks for nothing while the wallet is open: started and unlocked mean the wallet is open. Locked by
// closing the wallet; unlocked through the PAM entry again.
class KWalletProvider final : public SecretProvider {
public:
    // confirmAccess: the daemon asks the user before an application may use an open wallet ("Prompt on Open").
    explicit KWalletProvider(bool confirmAccess = false) : m_confirmAccess(confirmAccess) {}

    const char* name() const override { return "KWallet"; }
    QString unavailable() const override
    {
        const QString why = SecretProvider::unavailable();
        return why.isEmpty() ? missingProgram({QStringLiteral("kwalletd5")}) : why;
    }

    bool start() override
    {
        if (!KeyringSession::stop() || !writeConfig())
            return false;
        if (!launch() || !unlock())
            return false;
        if (defaultCollection().isEmpty()) { // a wallet made just now
            end(m_process);
            if (!launch() || !unlock())
                return false;
        }
        return !defaultCollection().isEmpty();
    }

    void stop() override
    {
        end(m_process);
        KeyringSession::start();
    }

    // The daemon's own close, as its wallet manager's: the service reports the collection locked then.
    bool lock() override
    {
        return callDaemon(QStringLiteral("close"), {QStringLiteral("kdewallet"), true}).type() ==
                   QDBusMessage::ReplyMessage &&
               waitUntil([] { return !walletOpen() && defaultCollectionLocked(); });
    }
    bool unlock() override { return openWallet() && waitUntil(walletOpen); }

private:
    bool m_confirmAccess;
    QProcess m_process;

    bool writeConfig() const
    {
        // The daemon's own configuration folder (the tests' QStandardPaths may be in test mode).
        const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/kwalletrc"));
        const QByteArray text = QByteArray("[Wallet]\nEnabled=true\nFirst Use=false\nUse One Wallet=true\n"
                                           "Default Wallet=kdewallet\nClose When Idle=false\nPrompt on Open=") +
                                (m_confirmAccess ? "true" : "false") + "\n[org.freedesktop.secrets]\napiEnabled=true\n";
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    }

    bool launch()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("kwalletd5"), {});
        // The Secret Service's name comes before the daemon's own interface.
        return m_process.waitForStarted(10000) && waitUntil([] {
                   return serviceNameOwned() && QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                                    QStringLiteral("org.kde.kwalletd5"));
               });
    }

    static QDBusMessage callDaemon(const QString& method, const QVariantList& arguments)
    {
        QDBusMessage message =
            QDBusMessage::createMethodCall(QStringLiteral("org.kde.kwalletd5"), QStringLiteral("/modules/kwalletd5"),
                                           QStringLiteral("org.kde.KWallet"), method);
        message.setArguments(arguments);
        return QDBusConnection::sessionBus().call(message, QDBus::Block, 10000);
    }

    // The daemon's PAM entry: opens the wallet with the hash of the login password, making it when it is missing.
    static bool openWallet()
    {
        QByteArray hash(56, '\0');
        for (int i = 0; i < hash.size(); ++i)
            hash[i] = static_cast<char>(i * 37 + 11);
        return callDaemon(QStringLiteral("pamOpen"), {QStringLiteral("kdewallet"), hash, 0}).type() ==
               QDBusMessage::ReplyMessage;
    }

    static bool walletOpen()
    {
        const QDBusMessage reply = callDaemon(QStringLiteral("isOpen"), {QStringLiteral("kdewallet")});
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
               reply.arguments().at(0).toBool();
    }
};

inline std::unique_ptr<SecretProvider> SecretProvider::make(Kind kind)
{
    switch (kind) {
    case Kind::gnomeKeyring:
        return std::make_unique<GnomeKeyringProvider>();
    case Kind::keepassxc:
        return std::make_unique<KeePassXcProvider>();
    case Kind::kwallet:
        return std::make_unique<KWalletProvider>();
    }
    return nullptr;
}

} // namespace vantrop::test
