// The panel flow: each capture window's web panel over the one bridge with the dispatch every panel shares, the
// "settings" and "theme" events to every open panel, and the page's storage cleared with the other local data. The
// delegate owns it.
#pragma once

#include "app/panel/PanelView.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

namespace vantrop {

class AppDelegate;
class BridgeDispatcher;
class JSONValue;
struct PanelDispatchHooks;

class PanelCoordinator : public QObject {
    Q_OBJECT
public:
    explicit PanelCoordinator(AppDelegate& app);
    ~PanelCoordinator() override;

    // The web panel of a capture window, over the one bridge; none without the page.
    std::unique_ptr<PanelView> makePanelView();
    // The page's settings object to every open panel, after a change of what the page shows by.
    void sendPanelSettings();
    // The "theme" event to every open panel.
    void appearanceChanged();
    // The page's web storage and caches, cleared with the other local data of an account.
    void clearPanelStorage();

private:
    static PanelDispatchHooks panelHooks(QPointer<AppDelegate> weak, std::shared_ptr<BridgeDispatcher> bridge,
                                         QPointer<PanelView> panel);
    void sendToPanels(const QString& event, const JSONValue& data);

    AppDelegate& m_app;
};

} // namespace vantrop
