// Starting a new instance of this program, and the new instance's wait for the old one to end.
#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace vantrop::platform {

// The argument that names the instance a new one waits for: "--after-pid=<pid>".
QString afterPidArgument(qint64 pid);

// Starts `program` detached (no shell) with `arguments` (any earlier "--after-pid=" dropped) followed by
// afterPidArgument(pid); true when the process started. Defaults: this executable, its arguments and process id.
bool startNewInstance(const QString& program, const QStringList& arguments, qint64 pid);
bool relaunchSelf();

// When `arguments` hold "--after-pid=<pid>", waits until that process has ended (or become a zombie), at most
// `limit`; returns the arguments without it. Called by main() before it takes the single-instance name. `alive`
// answers whether a process still runs (replaceable for tests).
QStringList waitForPredecessor(const QStringList& arguments, std::chrono::milliseconds limit = std::chrono::seconds(10),
                               const std::function<bool(qint64)>& alive = {});

// Whether the process runs (exists and is not a zombie).
bool processAlive(qint64 pid);

} // namespace vantrop::platform
