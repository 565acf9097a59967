// The application delegate's web panels: each capture window's panel over the one bridge with the dispatch every
// panel shares, the "settings" and "theme" events to every open panel, and the page's storage cleared with the other
// local data.
#include "app/shell/AppDelegate.h"
#include "app/shell/CaptureCoordinator.h"
#include "app/shell/PanelDispatch.h"

#include "app/bubble/CaptureWindowController.h"
#include "app/panel/PanelView.h"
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

PanelDispatchHooks AppDelegate::panelHooks(QPointer<AppDelegate> weak, std::shared_ptr<BridgeDispatcher> bridge,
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
    if (weak->m_speech)
        hooks.speak = [weak](JSONValue request) { return speakFromPanel(std::move(request), *weak->m_speech); };
    hooks.notify = [weak](const QString& text) {
        if (weak)
            weak->notify(text);
    };
    hooks.refreshStatus = [weak] { return weak ? weak->refreshStatus() : nothingToRefresh(); };
    return hooks;
}

std::unique_ptr<PanelView> AppDelegate::makePanelView()
{
    QPointer<AppDelegate> weak(this);
    std::shared_ptr<BridgeDispatcher> bridge = m_bridge;
    // The panel is known only once made; its dispatch reads it through this shared cell.
    auto served = std::make_shared<QPointer<PanelView>>();
    PanelView::Dispatch dispatch = [weak, bridge, served](JSONValue request) {
        return dispatchPanelRequest(std::move(request), panelHooks(weak, bridge, *served));
    };
    std::unique_ptr<PanelView> panel = PanelView::create(std::move(dispatch), engine());
    if (!panel) {
        Log::warn(QStringLiteral("panel.missing"));
        return nullptr;
    }
    *served = panel.get();
    return panel;
}

void AppDelegate::sendToPanels(const QString& event, const JSONValue& data)
{
    const QList<QPointer<CaptureWindowController>> windows = m_capture->captureWindows();
    for (const QPointer<CaptureWindowController>& window : windows)
        if (window && !window->isClosed())
            if (PanelView* panel = window->panelView())
                panel->send(event, data);
}

void AppDelegate::sendPanelSettings()
{
    sendToPanels(QStringLiteral("settings"), BridgeDispatcher::panelSettings(m_settings->settings()));
}

void AppDelegate::appearanceChanged()
{
    sendToPanels(QStringLiteral("theme"),
                 JSONValue::object({{QStringLiteral("dark"), JSONValue(Theme::shared().dark())}}));
}

void AppDelegate::clearPanelStorage()
{
    PanelView::clearStorage();
}

} // namespace vantrop
