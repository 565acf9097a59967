// The browser sign-in's way to the user's default browser.
#pragma once

#include "core/account/DesktopSignIn.h"

namespace vantrop {

// Opens the address with QDesktopServices::openUrl (the desktop's default browser); never fails. For
// DesktopSignIn's open-browser operation.
DesktopSignIn::OpenBrowser systemBrowser();

} // namespace vantrop
