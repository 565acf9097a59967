// The decisions of the sign-out dialog, and the bounded wait for its final sync.
#pragma once

#include <qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace vantrop {

struct SignOut {
    static constexpr std::chrono::seconds syncLimit{10};

    // Why saves failed to be sent.
    enum class Note { offline, failed };
    // The dialog's default button.
    enum class Primary { syncFirst, stay };

    // unsynced: saves still wait (count, note, primary); signOut: nothing waits, sign out at once.
    struct Step {
        enum class Kind { unsynced, signOut };
        Kind kind = Kind::signOut;
        int count = 0;
        std::optional<Note> note;
        Primary primary = Primary::syncFirst;

        static Step signOut() { return {}; }
        static Step unsynced(int count, std::optional<Note> note, Primary primary)
        {
            return {Kind::unsynced, count, note, primary};
        }

        bool operator==(const Step&) const = default;
    };

    // signOut for no unsynced saves; offline: stay as the default; failed: syncFirst with the failed note;
    // otherwise syncFirst without a note.
    static Step step(int unsyncedCount, bool offline, bool failed);

    SignOut() = delete;
};

// Returns when `operation` has finished or `limit` has passed, whichever comes first; the operation is not stopped
// and its effects still happen later. Never fails (an exception of the operation is logged). A negative or
// not-a-number limit counts as zero; the longest wait is about 24 days.
QCoro::Task<> waitAtMost(std::chrono::duration<double> limit, std::function<QCoro::Task<>()> operation);

} // namespace vantrop
