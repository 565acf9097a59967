// How the web engine's helper processes are sandboxed in this process. The engine ends the whole process when it
// cannot have its sandbox (as root, or without user namespaces), so that is decided before it starts.
#pragma once

#include <QByteArray>

#include <functional>

namespace vantrop {

enum class PanelSandbox {
    kept,        // the engine's own sandbox
    offForRoot,  // root: the engine refuses its sandbox there, so it runs without one
    offAsAsked,  // the environment already turns it off
    unavailable, // no way into a sandbox: the engine is not started, the panel is missing
};

struct PanelSandboxFacts {
    bool root = false;
    bool disableSandboxSet = false;       // QTWEBENGINE_DISABLE_SANDBOX, whatever its value
    QByteArray chromiumFlags;             // QTWEBENGINE_CHROMIUM_FLAGS
    bool setuidHelper = false;            // CHROME_DEVEL_SANDBOX names the engine's setuid helper
    std::function<bool()> userNamespaces; // asked only when nothing else decides
};

PanelSandbox choosePanelSandbox(const PanelSandboxFacts& facts);

// Decides for this process from its own facts and, as root, turns the engine's sandbox off through its environment.
// Once, before the application object exists.
PanelSandbox preparePanelSandbox();
// What preparePanelSandbox() decided; `kept` before it ran.
PanelSandbox panelSandbox();

} // namespace vantrop
