#include "app/panel/PanelScheme.h"

#include "app/panel/PanelSandbox.h"
#include "app/panel/PanelWebEngine.h"

#include <QByteArray>
#include <QOpenGLContext>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace vantrop {

void registerPanelScheme()
{
    if (preparePanelSandbox() == PanelSandbox::unavailable)
        return; // the engine is never started
    const QByteArray backend = qgetenv("QT_QUICK_BACKEND");
    if (!backend.isEmpty() && backend != "software") {
        // A GL scene graph shares its context with the engine, which must be set up before the application object.
        initializePanelWebEngine();
        return;
    }
    // The windows draw with the software renderer, so the page is composited without the GPU. The engine's own
    // start-up routine would still make a GL context (loading the GL driver, tens of MiB) when it is loaded, unless a
    // share context exists: a placeholder, never created, stands in for the process's life (the engine reads only
    // its format). The engine itself, and the scheme, come with the first panel.
    static QOpenGLContext* const placeholder = new QOpenGLContext;
    qt_gl_set_global_share_context(placeholder);
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--disable-gpu"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --disable-gpu").trimmed());
}

} // namespace vantrop
