// The help window: at most one at a time, brought forward when asked for again, built anew after it closed.
#pragma once

#include "app/settings/HelpModel.h"

#include <QObject>
#include <QPointer>
#include <QQuickView>

#include <memory>

class QQmlEngine;

namespace vantrop {

// Main thread only. The controller deletes itself (deleteLater) after its window closed.
class HelpWindowController : public QObject {
    Q_OBJECT
public:
    // The open window's controller, or a new one (titled "help.title", 360 wide, centred); shown and brought
    // forward (registered with DockPolicy).
    static HelpWindowController& show(HelpHost& host, QQmlEngine& engine, HelpHooks hooks = {});
    // The controller whose window is open; none after it closed.
    static HelpWindowController* current();

    ~HelpWindowController() override;

    QQuickView& window() { return *m_window; }
    HelpModel& model() { return *m_model; }
    void close();

private:
    HelpWindowController(HelpHost& host, QQmlEngine& engine, HelpHooks hooks);
    void scheduleResize();
    void resize();
    void windowClosed();

    HelpModel* m_model = nullptr; // a child of this controller
    std::unique_ptr<QQuickView> m_window;
    bool m_resizeQueued = false;
};

} // namespace vantrop
