// Whether a key press that reached one of this application's windows is a stored gesture's key: while a window of
// ours holds the keyboard, the X server gives it the presses of our own global hot keys instead.
#pragma once

#include <QtGlobal>

namespace vantrop::platform {

// `keyCode` and `gestureModifiers` as a stored gesture holds them (KeyCodes.h); `xKeyCode` and `xState` as the X
// server reported the press (QKeyEvent::nativeScanCode and nativeModifiers on xcb). Lock modifiers do not count.
// Main thread only.
bool keyPressMatches(quint32 keyCode, quint32 gestureModifiers, quint32 xKeyCode, quint32 xState);

} // namespace vantrop::platform
