// The web engine's part of the panel: the scheme, and the one profile that serves the panel folder and blocks every
// other request. It lives in a module of its own, loaded with the first panel, so that a run without a panel never
// maps the engine's libraries. Nothing here includes a web engine header.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace vantrop {

// A persistent web profile serving one panel folder under the panel scheme.
class PanelWebProfile {
public:
    virtual ~PanelWebProfile() = default;
    // The QQuickWebEngineProfile, for a web view's "profile" property.
    virtual QObject* profile() const = 0;
    virtual void setFolder(const QString& folder) = 0;
    virtual void clearHttpCache() = 0;
};

class PanelWebEngine {
public:
    virtual ~PanelWebEngine() = default;
    // Storage and cache under `dataFolder`, named `storageName`; the panel scheme answered from `folder`.
    virtual std::unique_ptr<PanelWebProfile> makeProfile(const QString& folder, const QString& storageName,
                                                         const QString& dataFolder) = 0;
};

// The module's engine, loaded and its scheme registered on the first call; none (logged once) when the module
// cannot be loaded. Main thread only.
PanelWebEngine* panelWebEngine();
// Loads the module and runs the engine's set-up for a GL scene graph; before the application object exists.
void initializePanelWebEngine();

} // namespace vantrop

// The module's entry points.
extern "C" {
// Registers the panel scheme once and answers the engine.
vantrop::PanelWebEngine* vantropPanelWebEngine();
// The engine's own set-up for a GL scene graph; before the application object exists.
void vantropPanelWebEngineInitialize();
}
