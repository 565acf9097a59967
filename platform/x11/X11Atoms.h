// Internal to platform/x11: interned atoms, asked of the server once per name.
#pragma once

#include <QtGlobal>

namespace vantrop::platform::x11 {

// The atom of a name (created when missing); 0 without X11.
quint32 atom(const char* name);

} // namespace vantrop::platform::x11
