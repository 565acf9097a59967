// The outcome of keeping changes of a check as grammar notes.
#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace vantrop {

struct KeepOutcome {
    enum class Kind { kept, partly, failed };

    Kind kind = Kind::kept;
    bool hint = false;        // kept: the first complete keep of the process
    std::exception_ptr error; // failed: what the request threw

    static KeepOutcome kept(bool hint) { return {Kind::kept, hint, {}}; }
    static KeepOutcome partly() { return {Kind::partly, false, {}}; }
    static KeepOutcome failed(std::exception_ptr error) { return {Kind::failed, false, std::move(error)}; }

    // The snack text: the hint text for a first keep, none for a later one; the login text for a missing session
    // (shown with the login action), the offline text for an ApiError with code "NETWORK", else the keep-failed
    // text (also for partly).
    std::optional<QString> message() const;
    // A failure for want of a session: the message is the login text, shown with the login action.
    bool needsLogin() const;
};

} // namespace vantrop
