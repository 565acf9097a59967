// The system log: journald when its socket exists, else standard error.
#pragma once

#include <QString>

#include <memory>

namespace vantrop::platform {

enum class SystemLogPriority { info, error };

// One sink of the system log, callable from any thread; never fails its caller.
class SystemLog {
public:
    virtual ~SystemLog() = default;
    virtual void send(SystemLogPriority priority, const QString& text) = 0;
};

enum class SystemLogKind { journal, standardError };

inline constexpr const char* journalSocketPath = "/run/systemd/journal/socket";

// journald only when its socket exists: libsystemd drops messages silently when nobody listens.
SystemLogKind chooseSystemLog(const QString& socketPath = QString::fromLatin1(journalSocketPath));

// Records carry the subsystem as SYSLOG_IDENTIFIER and the category as VANTROP_CATEGORY.
std::unique_ptr<SystemLog> makeJournalLog(const QString& subsystem, const QString& category);
// Writes "subsystem[category] error: text" or "... info: text" as one line to the descriptor.
std::unique_ptr<SystemLog> makeStreamLog(const QString& subsystem, const QString& category, int fd = 2);
// The sink that chooseSystemLog picks.
std::unique_ptr<SystemLog> makeSystemLog(const QString& subsystem, const QString& category,
                                         const QString& socketPath = QString::fromLatin1(journalSocketPath));

} // namespace vantrop::platform
