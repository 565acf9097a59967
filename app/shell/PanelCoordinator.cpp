// The panel flow: the capture windows' web panels and the events sent to them.
#include "app/shell/PanelCoordinator.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppStores.h"
#include "app/shell/CaptureCoordinator.h"
#include "app/shell/NetworkServices.h"
#include "app/shell/PanelDispatch.h"
#include "app/shell/SharedDesktop.h"
#include "app/shell/StatusCoordinator.h"

#include "app/bubble/CaptureWindowController.h"
#include "app/ui/Appearance.h"
#include "app/ui/Speech.h"
#include "core/bridge/BridgeDispatcher.h"
#include "core/foundation/Log.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace vantrop {

namespace {

QCoro::Task<> nothingToRefresh()
{
    co_return;
}

} // namespace

PanelCoordinator::PanelCoordinator(AppDelegate& app) : m_app(app) {}

PanelCoordinator::~PanelCoordinator() = default;

PanelDispatchHooks PanelCoordinator::panelHooks(QPointer<AppDelegate> weak, std::shared_ptr<BridgeDispatcher> bridge,
                                                QPointer<PanelView> panel)
{
    PanelDispatchHooks hooks;
    hooks.bridge = [bridge](JSONValue request) { return bridge->handle(std::move(request)); };
    hooks.pageVisible = [panel] {
        const QQuickItem* view = panel ? panel->webView() : nullptr;
        return view && view->window() && view->window()->isVisible();
    };
    if (!weak)
        return hooks;
    if (weak->desktop().speech())
        hooks.speak = [weak](JSONValue request) {
            return speakFromPanel(std::move(request), *weak->desktop().speech());
        };
    hooks.notify = [weak](const QString& text) {
        if (weak)
            weak->notify(text);
    };
    hooks.refreshStatus = [weak] { return weak ? weak->status().refreshStatus() : nothingToRefresh(); };
    return hooks;
}

std::unique_ptr<PanelView> PanelCoordinator::makePanelView()
{
    QPointer<AppDelegate> weak(&m_app);
    std::shared_ptr<BridgeDispatcher> bridge = m_app.services().bridge();
    // The panel is known only once made; its dispatch reads it through this shared cell.
    auto served = std::make_shared<QPointer<PanelView>>();
    PanelView::Dispatch dispatch = [weak, bridge, served](JSONValue request) {
        return dispatchPanelRequest(std::move(request), panelHooks(weak, bridge, *served));
    };
    std::unique_ptr<PanelView> panel = PanelView::create(std::move(dispatch), m_app.engine());
    if (!panel) {
        Log::warn(QStringLiteral("panel.missing"));
        return nullptr;
    }
    *served = panel.get();
    return panel;
}

void PanelCoordinator::sendToPanels(const QString& event, const JSONValue& data)
{
    const QList<QPointer<CaptureWindowController>> windows = m_app.capture().captureWindows();
    for (const QPointer<CaptureWindowController>& window : windows)
        if (window && !window->isClosed())
            if (PanelView* panel = window->panelView())
                panel->send(event, data);
}

void PanelCoordinator::sendPanelSettings()
{
    sendToPanels(QStringLiteral("settings"), BridgeDispatcher::panelSettings(m_app.stores().settings().settings()));
}

void PanelCoordinator::appearanceChanged()
{
    sendToPanels(QStringLiteral("theme"),
                 JSONValue::object({{QStringLiteral("dark"), JSONValue(Theme::shared().dark())}}));
}

void PanelCoordinator::clearPanelStorage()
{
    PanelView::clearStorage();
}

} // namespace vantrop
