// SIGTERM, SIGINT and SIGHUP turned into a call on the event loop, so the process ends the way Quit ends it.
#pragma once

#include <functional>

namespace vantrop::platform {

// Main thread, once per process, after the application object exists. `quit` runs on the main thread's event loop
// for every such signal; the signal handler itself only writes one byte to a pipe.
void onTerminationSignals(std::function<void()> quit);

} // namespace vantrop::platform
