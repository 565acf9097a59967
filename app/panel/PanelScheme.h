// The "vantrop-panel" URL scheme and the web engine's preparation before the application object exists.
#pragma once

#include <QByteArray>

namespace vantrop {

inline constexpr char panelScheme[] = "vantrop-panel";

// Prepares the web engine: with the software renderer the page is composited without the GPU, no GL context is ever
// made and the engine's module, which registers the scheme (secure, local, with host syntax), loads with the first
// panel; when QT_QUICK_BACKEND asks for a GL scene graph the module loads now and sets up its shared GL context. Call
// once in main() before the application object is made; starts nothing.
void registerPanelScheme();

} // namespace vantrop
