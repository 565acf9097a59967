#include "app/panel/PanelWebEngine.h"

#include "core/foundation/Log.h"

#include <QFileInfo>

#include <dlfcn.h>

#ifndef VANTROP_PANEL_MODULE
#error "VANTROP_PANEL_MODULE must name the web module's path from the executable's folder"
#endif

namespace vantrop {

namespace {

// Beside the program: <bin>/../<libdir>/vantrop/, the same place in the build tree and in an installation. Read
// from /proc/self/exe, as the engine may be prepared before the application object exists.
QString modulePath()
{
    const QFileInfo program(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    return program.absolutePath() + QLatin1String("/" VANTROP_PANEL_MODULE);
}

void* moduleSymbol(const char* name)
{
    static void* const module = [] {
        const QString path = modulePath();
        void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            Log::warn(QStringLiteral("panel.engine"), QString::fromLocal8Bit(dlerror()));
        return handle;
    }();
    return module ? dlsym(module, name) : nullptr;
}

} // namespace

PanelWebEngine* panelWebEngine()
{
    static PanelWebEngine* const engine = [] {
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
