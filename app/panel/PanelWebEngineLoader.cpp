/*
 * Finds the module's two C entry points by name and keeps the engine they answer for the life of
 * the process. Both functions go through moduleSymbol, so the library is opened at most once, and
 * a failed opening is remembered, not tried again. In panelWebEngine the sandbox check precedes
 * the lookup, so without a usable sandbox it answers null without touching the module.
 */
#include "app/panel/PanelWebEngine.h"

#include "app/panel/PanelSandbox.h"
#include "core/foundation/Log.h"
#include "platform/posix/Modules.h"

#include <dlfcn.h>

namespace vantrop {

namespace {

void* moduleSymbol(const char* name)
{
    static void* const module = [] {
        QString error;
        void* handle = platform::openModule("libvantrop-panel-web.so", &error);
        if (!handle)
            Log::warn(QStringLiteral("panel.engine"), error);
        return handle;
    }();
    return module ? ::dlsym(module, name) : nullptr;
}

} // namespace

PanelWebEngine* panelWebEngine()
{
    static PanelWebEngine* const engine = []() -> PanelWebEngine* {
        switch (panelSandbox()) {
        case PanelSandbox::unavailable:
            // The engine would end the process at its start.
            Log::warn(QStringLiteral("panel.engine"),
                      QStringLiteral("no user namespaces for the web engine's sandbox: the panel is off"));
            return nullptr;
        case PanelSandbox::offForRoot:
            Log::warn(QStringLiteral("panel.engine"),
                      QStringLiteral("running as root: the web engine runs without its sandbox"));
            break;
        case PanelSandbox::kept:
        case PanelSandbox::offAsAsked:
            break;
        }
        // dlsym gives an untyped pointer, so this cast must match the extern "C" declaration in
        // PanelWebEngine.h; the compiler cannot check it.
        auto* entry = reinterpret_cast<PanelWebEngine* (*)()>(moduleSymbol("vantropPanelWebEngine"));
        return entry ? entry() : nullptr;
    }();
    return engine;
}

void initializePanelWebEngine()
{
    if (auto* entry = reinterpret_cast<void (*)()>(moduleSymbol("vantropPanelWebEngineInitialize")))
        entry();
}

} // namespace vantrop
