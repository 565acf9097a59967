// What the process can give a sandbox for the helper processes it starts.
#pragma once

namespace vantrop::platform {

// Whether the process runs with the effective user id 0.
bool runsAsRoot();

// Whether a child process can be made in a new user namespace, the unprivileged way into a sandbox; tried with a
// child that ends at once.
bool userNamespacesAvailable();

} // namespace vantrop::platform
