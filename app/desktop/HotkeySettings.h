// The hot key of each kind as the settings hold it.
#pragma once

#include "core/foundation/AppSettings.h"
#include "platform/x11/HotkeyCenter.h"

#include <QString>

namespace vantrop {

// The stored text of the kind's hot key (empty: none).
QString storedHotkey(const AppSettings& settings, platform::HotkeyCenter::Kind kind);

} // namespace vantrop
