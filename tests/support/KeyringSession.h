// Controls the gnome-keyring-daemon of the session that scripts/with-keyring.sh runs the keyring tests in: stop it,
// start it again (which also unlocks the login keyring), lock the default collection and unlock it with the login
// password as the user would, or pause it with SIGSTOP.
//
//     ASSERT_TRUE(test::KeyringSession::lockDefaultCollection());
//     ...
//     ASSERT_TRUE(test::KeyringSession::unlockDefaultCollection()); // the same daemon, unlocked
//     ASSERT_TRUE(test::KeyringSession::restart());                 // or a new daemon, unlocked
//     {
//         test::PausedKeyring paused; // SIGSTOP now, SIGCONT when the scope ends, whatever happens in it
//     }
#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <signal.h>
#include <sys/types.h>

namespace vantrop::test {

class KeyringSession {
public:
    // Whether the tests run inside such a session.
    static bool available() { return !script().isEmpty(); }

    // The process id of the daemon that owns the Secret Service name, or 0.
    static pid_t daemonPid()
    {
        bool ok = false;
        const pid_t pid = run(QStringLiteral("bash"), {script(), QStringLiteral("--pid")}).trimmed().toInt(&ok);
        return ok ? pid : 0;
    }
    static bool stop() { return call({QStringLiteral("--stop")}) && daemonPid() == 0; }
    static bool start() { return call({QStringLiteral("--start")}) && daemonPid() != 0; }
    static bool restart() { return stop() && start(); }
    // A daemon over an empty keyrings folder: no collection, no default alias (a user who never made a keyring).
    static bool restartBare() { return stop() && call({QStringLiteral("--start-bare")}) && daemonPid() != 0; }

    // Locks the collection the "default" alias names, as a screen locker would; it stays locked until restart().
    static bool lockDefaultCollection()
    {
        QProcess process;
        process.start(QStringLiteral("dbus-send"),
                      {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                       QStringLiteral("--dest=org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                       QStringLiteral("org.freedesktop.Secret.Service.Lock"),
                       QStringLiteral("array:objpath:/org/freedesktop/secrets/aliases/default")});
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    // Unlocks the collection the "default" alias names in the running daemon with the login password, without a
    // prompt (the daemon's own interface for the unlock at login), as a user typing the password would.
    static bool unlockDefaultCollection()
    {
        const QString name = QStringLiteral("org.freedesktop.secrets");
        const QString root = QStringLiteral("/org/freedesktop/secrets");
        QDBusConnection bus = QDBusConnection::sessionBus();
        const auto call = [&](const QString& path, const QString& interface, const QString& method,
                              const QVariantList& arguments) {
            QDBusMessage message = QDBusMessage::createMethodCall(name, path, interface, method);
            message.setArguments(arguments);
            return bus.call(message, QDBus::Block, 10000);
        };
        const QDBusMessage alias = call(root, QStringLiteral("org.freedesktop.Secret.Service"),
                                        QStringLiteral("ReadAlias"), {QStringLiteral("default")});
        const QDBusMessage opened =
            call(root, QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("OpenSession"),
                 {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
        if (alias.type() != QDBusMessage::ReplyMessage || opened.type() != QDBusMessage::ReplyMessage ||
            alias.arguments().size() != 1 || opened.arguments().size() != 2)
            return false;
        const auto session = qdbus_cast<QDBusObjectPath>(opened.arguments().at(1));
        QDBusArgument secret;
        secret.beginStructure();
        secret << session << QByteArray() << qgetenv("VANTROP_KEYRING_PASSWORD") << QStringLiteral("text/plain");
        secret.endStructure();
        const QDBusMessage unlocked = call(
            root, QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
            QStringLiteral("UnlockWithMasterPassword"),
            {QVariant::fromValue(qdbus_cast<QDBusObjectPath>(alias.arguments().at(0))), QVariant::fromValue(secret)});
        call(session.path(), QStringLiteral("org.freedesktop.Secret.Session"), QStringLiteral("Close"), {});
        return unlocked.type() == QDBusMessage::ReplyMessage;
    }

private:
    static QString script() { return qEnvironmentVariable("VANTROP_KEYRING_SCRIPT"); }

    static bool call(const QStringList& arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral("bash"), QStringList{script()} + arguments);
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    static QByteArray run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(30000))
            return {};
        return process.readAllStandardOutput();
    }
};

// Stops the keyring daemon with SIGSTOP for one scope and lets it go on when the scope ends.
class PausedKeyring {
public:
    PausedKeyring() : m_pid(KeyringSession::daemonPid())
    {
        if (m_pid > 0 && ::kill(m_pid, SIGSTOP) != 0)
            m_pid = 0;
    }
    PausedKeyring(const PausedKeyring&) = delete;
    PausedKeyring& operator=(const PausedKeyring&) = delete;
    ~PausedKeyring() { resume(); }

    bool paused() const { return m_pid > 0; }
    void resume()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGCONT);
        m_pid = 0;
    }

private:
    pid_t m_pid;
};

} // namespace vantrop::test
