// The outcome of one simulated copy.
#pragma once

#include "core/foundation/RawEnum.h"

#include <array>
#include <string_view>
#include <utility>

namespace vantrop {

enum class CopyOutcome {
    copied,       // the pasteboard changed after the keystroke; its new content is the selection
    unchanged,    // the keystroke was not posted, or the pasteboard did not change in time
    keysHeld,     // the user held keys for too long; no keystroke was sent
    noPermission, // no accessibility access; set by the caller
    noTarget,     // no other application to copy from; set by the caller
};

// The text form is the case name (written into the "capture.selection" log entry).
template <> struct RawValues<CopyOutcome> {
    static constexpr std::array<std::pair<CopyOutcome, std::string_view>, 5> table{{
        {CopyOutcome::copied, "copied"},
        {CopyOutcome::unchanged, "unchanged"},
        {CopyOutcome::keysHeld, "keysHeld"},
        {CopyOutcome::noPermission, "noPermission"},
        {CopyOutcome::noTarget, "noTarget"},
    }};
};

} // namespace vantrop
