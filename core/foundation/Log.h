// The process log: every entry goes to the system log and to a daily file in the logs folder.
#pragma once

#include "core/foundation/Clock.h"
#include "core/foundation/Locked.h"
#include "platform/journal/SystemLog.h"

#include <QDate>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace vantrop {

// Operations over one process-wide Log::Writer. Callable from any thread; never throws, never reports failure.
class Log {
public:
    // One log: a system-log sink, a wall clock and, once started, the folder of the daily files.
    class Writer {
    public:
        Writer(std::shared_ptr<platform::SystemLog> systemLog, WallClock clock);

        // Remembers the folder and deletes daily files last modified more than 7 days ago.
        void start(const QString& logsFolder);
        // "tag" alone without a message, else "tag message"; WARN and ERROR go to the system log at error priority.
        void write(const QString& level, const QString& tag, const std::optional<QString>& message);

    private:
        void prune(const QString& folder);

        std::shared_ptr<platform::SystemLog> m_systemLog;
        WallClock m_clock;
        Locked<std::optional<QString>> m_folder; // its lock also orders the appends to the daily file
    };

    static constexpr std::chrono::seconds retention{604800};

    // Starts the daily files of the process log in the folder (pruning old ones) and makes the log the failure
    // logger of spawnOnMain.
    static void start(const QString& logsFolder);
    static void info(const QString& tag, const std::optional<QString>& message = std::nullopt);
    static void warn(const QString& tag, const std::optional<QString>& message = std::nullopt);
    // An ERROR entry whose message is describe(error).
    static void error(const QString& tag, const std::exception& error);
    static void error(const QString& tag, std::exception_ptr error);
    static void write(const QString& level, const QString& tag, const std::optional<QString>& message);

    // One line for any error (describeError of core/foundation/Errors.h): an ApiError by its status and code, never
    // the server's message; other exceptions than our own give their type name (and a system error's category and
    // code), never their own text.
    static QString describe(const std::exception& error);
    static QString describe(std::exception_ptr error);

    // "vantrop-20240309.log"
    static QString fileName(QDate day);

    // The longest entry in UTF-8 bytes; a longer one is cut and ends in " [cut]".
    static constexpr qsizetype maxEntryBytes = 4096;
    // The entry as it is written: every control character escaped (\r, \n, \t, \xHH, \uHHHH), so that an entry is
    // one line and carries no terminal escape sequence, and cut to maxEntryBytes.
    static QString entryText(const QString& text);

    // The process-wide writer, made on first use: the system log of this build and the system clock.
    static Writer& shared();
};

} // namespace vantrop
