// The web panel: the explanation page served from the panel folder in a web view, its message bridge and its events.
#pragma once

#include "core/foundation/Async.h"
#include "core/foundation/JSONValue.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QQmlEngine;
class QQuickItem;

namespace vantrop {

class Speech;
class PanelBridge;
class PanelPageHooks;
class PanelProfile;

// What the page is asked to show.
struct PanelLoad {
    QString sentence, context, sourceHost;
    std::optional<QString> grammar, followup; // JSON texts of a grammar result and of a follow-up thread
    bool operator==(const PanelLoad&) const = default;
};

// One explanation page in a web view, main thread only. Events wait in an outbox until the page posts
// {"host":"ready"}; requests the page posts go to `dispatch` and their envelopes back to the page.
//
// The page: "vantrop-panel://app/index.html?lang=<the interface language>" and the rest of the folder under the
// same origin, with Qt's channel script at "vantrop-panel://app/qwebchannel.js". The channel object "vantrop" has
// post(id, text), text being JSON, and the signal reply(id, value, error). Events arrive as
// window.__vantrop.emit(event, data) in the main world. Nothing but the panel scheme loads (every other request is
// blocked), sub-frames never load, fetch() does not serve custom schemes in this engine (XMLHttpRequest and script
// modules do); the page declares its own Content-Security-Policy in a meta tag, as the engine sets no response headers
// for a custom scheme.
class PanelView : public QObject {
    Q_OBJECT
public:
    using Dispatch = std::function<QCoro::Task<JSONValue>(JSONValue request)>;

    // None when the panel folder has no "index.html". The web view item is made in `engine`.
    static std::unique_ptr<PanelView> create(Dispatch dispatch, QQmlEngine& engine,
                                             std::optional<QString> folder = std::nullopt);
    ~PanelView() override;

    // Placed by the owner (reparented into a window's item tree); PanelView deletes it.
    QQuickItem* webView() const;
    // Sends the "load" event (the newest load replaces older queued ones); replayed after a renderer crash.
    void load(const PanelLoad& load, const JSONValue& settings, bool dark);
    // Sends an event now when the page is ready, else queues it.
    void send(const QString& event, const JSONValue& data);
    // The script's value in the page's main world; nothing on any error.
    QCoro::Task<std::optional<QVariant>> evaluate(QString script);

    // <dir of the executable>/../share/vantrop/panel, or $VANTROP_PANEL_DIR; none without an "index.html" there.
    static std::optional<QString> panelFolder();
    // Clears the page's web storage and caches (sign-out, account deletion, owner change).
    static void clearStorage();

    std::function<void()> onLoginRequested, onCloseRequested;
    std::function<void(const QString&)> onRequestSent, onToast;
    std::function<void(const PanelLoad&)> onLoad;
    std::function<void(int)> onFocusCorrection;
    std::function<void(const QString&, const JSONValue&)> onRequestDone;

private:
    explicit PanelView(Dispatch dispatch);
    void remember(const QString& event, const JSONValue& data);
    void emitEvent(const QString& event, const JSONValue& data);
    void received(int id, const QString& text);
    void rendererEnded();
    void pageStarted();
    void evaluated(int token, QVariant result);
    static QCoro::Task<> runRequest(QPointer<PanelView> self, QPointer<PanelBridge> bridge, Dispatch dispatch,
                                    std::function<void(const QString&, const JSONValue&)> done, int id, QString type,
                                    JSONValue request);

    Dispatch m_dispatch;
    std::shared_ptr<PanelProfile> m_profile;
    std::unique_ptr<PanelPageHooks> m_hooks;
    std::unique_ptr<PanelBridge> m_bridge;
    QPointer<QQuickItem> m_webView;
    std::vector<std::pair<QString, JSONValue>> m_outbox;
    // The newest "load" and the "settings" and "theme" sent after it: what the page shows, sent again after a
    // renderer crash.
    std::vector<std::pair<QString, JSONValue>> m_replay;
    std::map<int, OneShot<std::optional<QVariant>>> m_evaluations;
    int m_evaluationCount = 0;
    bool m_ready = false;
    int m_nonce = 0;
};

// The answer to the page's "qz:speak": speaks "text" in the accent's voice; always {"ok":true,"data":null}.
QCoro::Task<JSONValue> speakFromPanel(JSONValue request, Speech& speech);

} // namespace vantrop
