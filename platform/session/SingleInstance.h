// One application instance per login session, through a well-known name on the session bus.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace vantrop::platform {

enum class InstanceRole {
    primary,   // this process owns the name and answers "Reopen"
    secondary, // another process owns the name and was asked to reopen: this one should exit (status 0)
    alone,     // no session bus (or it refused the name): this process runs without the single-instance guard
};

// Main thread only; keep it for the life of the process (the name is released when it is destroyed).
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static inline const QString serviceName = QStringLiteral("app.vantrop.Vantrop");
    static inline const QString objectPath = QStringLiteral("/app/vantrop/Vantrop");
    static inline const QString interfaceName = QStringLiteral("app.vantrop.Vantrop");
    static inline const QString reopenMethod = QStringLiteral("Reopen");

    using QObject::QObject;

    virtual InstanceRole role() const = 0;
    // For a secondary: whether the owner answered the reopen call (false when it did not answer in time).
    virtual bool reopenDelivered() const = 0;
    // Why the role is alone, or why the reopen call failed; empty otherwise. Safe to log.
    virtual QString problem() const = 0;

Q_SIGNALS:
    // A later launch asked this (primary) instance to reopen.
    void reopenRequested();
};

// Claims the name on the bus (the connection name, empty for the session bus) without queueing: the first process
// becomes the primary; a later one calls Reopen on the owner and becomes a secondary. Blocks up to the bus's reply
// time-out (the reopen call: 5 s).
std::unique_ptr<SingleInstance> claimSingleInstance(const QString& busName = {});

} // namespace vantrop::platform
