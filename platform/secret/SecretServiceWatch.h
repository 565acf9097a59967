// Changes of the session's Secret Service that can make a locked or missing keychain readable.
#pragma once

#include <QObject>

class QDBusServiceWatcher;

namespace vantrop::platform {

// Main thread only. changed() when a Secret Service takes the name on the session bus, when it announces a collection
// made or changed (gnome-keyring and KeePassXC announce a lock and an unlock so), when a property of one of its
// objects changed, or when KWallet's daemon opened a wallet. Nothing without a session bus.
class SecretServiceWatch : public QObject {
    Q_OBJECT
public:
    explicit SecretServiceWatch(QObject* parent = nullptr);
    ~SecretServiceWatch() override;

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void collectionChanged();

private:
    QDBusServiceWatcher* m_owner = nullptr;
};

} // namespace vantrop::platform
