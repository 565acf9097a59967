// Turning assistive technologies on for the session (the accessibility bus's org.a11y.Status IsEnabled).
#pragma once

namespace vantrop::platform {

// Sets IsEnabled on the session's accessibility bus; true when the bus took it. Applications started before read
// it only at their start: they expose their widgets after a restart. Blocks up to one second.
bool setAccessibilityEnabled(bool enabled);

} // namespace vantrop::platform
