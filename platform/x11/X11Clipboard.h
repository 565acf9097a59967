// The clipboard on X11.
#pragma once

#include "platform/clipboard/Clipboard.h"

#include <memory>

namespace vantrop::platform {

// Over QClipboard and XFixes selection-owner notifications on Qt's connection.
std::unique_ptr<Clipboard> makeX11Clipboard();

} // namespace vantrop::platform
