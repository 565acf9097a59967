// The application's own modules (lib/vantrop/*.so beside the program), opened when first needed so that a start-up
// maps none of the libraries they link.
#pragma once

#include <QString>

namespace vantrop::platform {

// <folder of the program>/../<libdir>/vantrop/<fileName>, the same in the build tree and in an installation. Read
// from /proc/self/exe, so it works before the application object exists.
QString modulePath(const char* fileName);

// The module opened with RTLD_NOW, and RTLD_GLOBAL when `global` (its libraries' symbols then answer
// dlsym(RTLD_DEFAULT, ...)), else RTLD_LOCAL; nullptr, with the loader's reason in `error`, when it cannot be.
void* openModule(const char* fileName, QString* error = nullptr, bool global = false);

} // namespace vantrop::platform
