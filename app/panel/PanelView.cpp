#include "app/panel/PanelView.h"

#include "app/panel/PanelPage.h"
#include "app/panel/PanelScheme.h"
#include "app/panel/PanelWebEngine.h"
#include "app/ui/Speech.h"
#include "core/foundation/AppPaths.h"
#include "core/foundation/Async.h"
#include "core/foundation/JSONParser.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"
#include "core/foundation/SpeechVoices.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <map>
#include <set>

namespace vantrop {

namespace {

constexpr std::chrono::seconds evaluationLimit(10);
const QString storeId = QStringLiteral("6F1A5C2E-1D4B-4E7A-9C3B-5A2D8E6F7B10");
const QUrl entryURL(QStringLiteral("vantrop-panel://app/index.html"));

std::function<void(const QUrl&)>& linkOpener()
{
    static std::function<void(const QUrl&)> opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return opener;
}

void openExternally(const QUrl& url)
{
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
        linkOpener()(url);
}

bool isPanelURL(const QUrl& url)
{
    return url.scheme() == QLatin1String(panelScheme);
}

QString webDataFolder()
{
    return AppPaths().root + QLatin1String("/WebPanel");
}

// The script that empties the page's storage of its origin.
const QString clearScript = QStringLiteral(
    "(function(){try{localStorage.clear();}catch(e){}try{sessionStorage.clear();}catch(e){}"
    "try{caches.keys().then(function(k){k.forEach(function(n){caches.delete(n);});});}catch(e){}"
    "try{indexedDB.databases().then(function(d){d.forEach(function(x){indexedDB.deleteDatabase(x.name);});});}"
    "catch(e){}return true;})()");

// The web view of one panel: its profile and hooks come from PanelView, which also decides every navigation and
// new window. Kept here rather than in a .qml file because Qt 6.4's QtWebChannel type information fails qmllint.
const QByteArray webViewQML = QByteArrayLiteral(R"QML(import QtQuick
import QtWebEngine
import QtWebChannel
import Vantrop.Panel

WebEngineView {
    id: view

    required property PanelPageHooks hooks

    // Runs a script in the main world; the result (undefined on an error) goes back under `token`.
    function evaluate(token, script) {
        view.runJavaScript(script, function (result) {
            view.hooks.evaluated(token, result);
        });
    }

    function emitEvent(script) {
        view.runJavaScript(script);
    }

    backgroundColor: "transparent"
    settings.fullScreenSupportEnabled: false
    settings.javascriptCanAccessClipboard: false
    settings.localContentCanAccessRemoteUrls: false
    settings.pluginsEnabled: false
    webChannel: WebChannel {
        id: channel
    }

    onNavigationRequested: function (request) {
        if (!view.hooks.allowNavigation(request.url, request.isMainFrame,
                                        request.navigationType === WebEngineNavigationRequest.LinkClickedNavigation))
            request.reject();
    }
    onNewWindowRequested: function (request) {
        view.hooks.newWindowRequested(request.requestedUrl, request.userInitiated);
    }
    onRenderProcessTerminated: function (status, exitCode) {
        view.hooks.rendererEnded();
    }
}
)QML");

std::set<PanelView*>& livePanels()
{
    static std::set<PanelView*> panels;
    return panels;
}

} // namespace

void setPanelLinkOpener(std::function<void(const QUrl&)> opener)
{
    linkOpener() = std::move(opener);
}

bool PanelPageHooks::allowNavigation(const QUrl& url, bool mainFrame, bool linkClicked) const
{
    if (mainFrame && isPanelURL(url)) {
        // Only a new document starts empty; a fragment change keeps the page as it is.
        const QUrl current = m_view ? m_view->property("url").toUrl() : QUrl();
        const bool sameDocument =
            url.hasFragment() && url.adjusted(QUrl::RemoveFragment) == current.adjusted(QUrl::RemoveFragment);
        if (!sameDocument && m_hooks.pageStarted)
            m_hooks.pageStarted();
        return true;
    }
    if (mainFrame && linkClicked && userActedJustNow())
        openExternally(url);
    return false;
}

void PanelPageHooks::watchInput(QQuickItem* view)
{
    m_view = view;
    const auto follow = [this](QQuickWindow* window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window;
        if (window)
            window->installEventFilter(this);
    };
    follow(view->window());
    connect(view, &QQuickItem::windowChanged, this, follow);
}

bool PanelPageHooks::eventFilter(QObject* watched, QEvent* event)
{
    bool acted = false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const QPointF at = static_cast<QMouseEvent*>(event)->scenePosition();
        acted = m_view && m_view->isVisible() && m_view->contains(m_view->mapFromScene(at));
        break;
    }
    case QEvent::KeyPress: {
        const QQuickItem* focused = m_window ? m_window->activeFocusItem() : nullptr;
        acted = m_view && focused && (focused == m_view || m_view->isAncestorOf(focused));
        break;
    }
    default:
        break;
    }
    if (acted)
        m_lastInput = std::chrono::steady_clock::now();
    return QObject::eventFilter(watched, event);
}

bool PanelPageHooks::userActedJustNow() const
{
    return m_lastInput && std::chrono::steady_clock::now() - *m_lastInput < std::chrono::seconds(1);
}

void PanelPageHooks::newWindowRequested(const QUrl& url, bool userInitiated) const
{
    if (userInitiated)
        openExternally(url);
}

void PanelPageHooks::rendererEnded() const
{
    if (m_hooks.rendererEnded)
        m_hooks.rendererEnded();
}

void PanelPageHooks::evaluated(int token, const QVariant& result) const
{
    if (m_hooks.evaluated)
        m_hooks.evaluated(token, result);
}

// The one persistent web profile of the process, alive while a panel is.
class PanelProfile {
public:
    explicit PanelProfile(std::unique_ptr<PanelWebProfile> profile) : m_profile(std::move(profile)) {}

    // None when the web engine's module cannot be loaded.
    static std::shared_ptr<PanelProfile> acquire(const QString& folder)
    {
        std::shared_ptr<PanelProfile> profile = current().lock();
        if (profile) {
            profile->m_profile->setFolder(folder);
        } else {
            PanelWebEngine* engine = panelWebEngine();
            if (!engine)
                return nullptr;
            profile = std::make_shared<PanelProfile>(engine->makeProfile(folder, storeId, webDataFolder()));
            current() = profile;
        }
        return profile;
    }
    static std::weak_ptr<PanelProfile>& current()
    {
        static std::weak_ptr<PanelProfile> profile;
        return profile;
    }
    QObject* profile() const { return m_profile->profile(); }
    void clearHttpCache() { m_profile->clearHttpCache(); }

private:
    std::unique_ptr<PanelWebProfile> m_profile;
};

PanelView::PanelView(Dispatch dispatch) : m_dispatch(std::move(dispatch))
{
    livePanels().insert(this);
}

PanelView::~PanelView()
{
    livePanels().erase(this);
    for (auto& [token, shot] : m_evaluations)
        shot.setValue(std::nullopt);
    m_evaluations.clear();
    if (m_bridge)
        m_bridge->received = nullptr;
    delete m_webView.data(); // before the profile it uses
}

std::unique_ptr<PanelView> PanelView::create(Dispatch dispatch, QQmlEngine& engine, std::optional<QString> folder)
{
    const std::optional<QString> found = folder ? std::optional<QString>(*folder) : panelFolder();
    if (!found || !QFileInfo(*found + QLatin1String("/index.html")).isFile())
        return nullptr;
    std::shared_ptr<PanelProfile> profile =
        PanelProfile::acquire(QDir::cleanPath(QFileInfo(*found).absoluteFilePath()));
    if (!profile)
        return nullptr;
    std::unique_ptr<PanelView> panel(new PanelView(std::move(dispatch)));
    PanelView* self = panel.get();
    panel->m_profile = std::move(profile);
    panel->m_hooks = std::make_unique<PanelPageHooks>(PanelPageHooks::Hooks{
        [self] { self->rendererEnded(); },
        [self] { self->pageStarted(); },
        [self](int token, QVariant result) { self->evaluated(token, std::move(result)); },
    });
    panel->m_bridge = std::make_unique<PanelBridge>();
    panel->m_bridge->received = [self](int id, const QString& text) { self->received(id, text); };

    QQmlComponent component(&engine);
    component.setData(webViewQML, QUrl(QStringLiteral("qrc:/qt/qml/Vantrop/Panel/PanelWebView.qml")));
    QObject* made = component.createWithInitialProperties({
        {QStringLiteral("hooks"), QVariant::fromValue<QObject*>(panel->m_hooks.get())},
        {QStringLiteral("profile"), QVariant::fromValue<QObject*>(panel->m_profile->profile())},
    });
    auto* item = qobject_cast<QQuickItem*>(made);
    if (!item) {
        Log::warn(QStringLiteral("panel.view"), component.errorString());
        delete made;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    panel->m_webView = item;
    panel->m_hooks->watchInput(item);
    if (QObject* channel = item->property("webChannel").value<QObject*>())
        QMetaObject::invokeMethod(channel, "registerObject", Q_ARG(QString, QStringLiteral("vantrop")),
                                  Q_ARG(QObject*, panel->m_bridge.get()));
    // The page draws its texts in the interface language from its first frame, before any event reaches it.
    QUrl url = entryURL;
    url.setQuery(QStringLiteral("lang=") + QString::fromLatin1(QUrl::toPercentEncoding(L::language())));
    item->setProperty("url", url);
    return panel;
}

QQuickItem* PanelView::webView() const
{
    return m_webView;
}

void PanelView::load(const PanelLoad& load, const JSONValue& settings, bool dark)
{
    if (onLoad)
        onLoad(load);
    ++m_nonce;
    const auto parsed = [](const std::optional<QString>& text) {
        if (!text)
            return JSONValue();
        try {
            return JSONParser::parse(*text);
        } catch (const std::exception&) {
            return JSONValue();
        }
    };
    send(QStringLiteral("load"), JSONValue::object({
                                     {"nonce", m_nonce},
                                     {"sentence", load.sentence},
                                     {"context", load.context},
                                     {"sourceHost", load.sourceHost},
                                     {"settings", settings},
                                     {"dark", dark},
                                     {"grammar", parsed(load.grammar)},
                                     {"followup", parsed(load.followup)},
                                 }));
}

void PanelView::send(const QString& event, const JSONValue& data)
{
    remember(event, data);
    if (m_ready) {
        emitEvent(event, data);
        return;
    }
    if (event == QLatin1String("load"))
        std::erase_if(m_outbox, [](const auto& queued) { return queued.first == QLatin1String("load"); });
    m_outbox.emplace_back(event, data);
}

void PanelView::remember(const QString& event, const JSONValue& data)
{
    if (event == QLatin1String("load")) {
        m_replay.clear();
        m_replay.emplace_back(event, data);
    } else if (!m_replay.empty() && (event == QLatin1String("settings") || event == QLatin1String("theme"))) {
        std::erase_if(m_replay, [&event](const auto& kept) { return kept.first == event; });
        m_replay.emplace_back(event, data);
    }
}

void PanelView::emitEvent(const QString& event, const JSONValue& data)
{
    if (!m_webView)
        return;
    const QString script = QLatin1String("window.__vantrop.emit(") + JSONValue(event).text() +
                           QLatin1String(", JSON.parse(") + JSONValue(data.text()).text() + QLatin1String("))");
    QMetaObject::invokeMethod(m_webView, "emitEvent", Q_ARG(QVariant, script));
}

void PanelView::received(int id, const QString& text)
{
    JSONValue message;
    try {
        message = JSONParser::parse(text);
    } catch (const std::exception&) {
        Q_EMIT m_bridge->reply(id, QString(), QStringLiteral("bad message"));
        return;
    }
    if (const auto request = message.member("req")) {
        QString type;
        if (const auto member = request->member("type"); member && member->isString())
            type = *member->stringValue();
        if (!type.isEmpty() && onRequestSent)
            onRequestSent(type);
        spawnOnMain(runRequest(this, m_bridge.get(), m_dispatch, onRequestDone, id, type, *request));
        return;
    }
    if (const auto host = message.member("host"); host && host->isString()) {
        const QString& what = *host->stringValue();
        if (what == QLatin1String("ready")) {
            m_ready = true;
            std::vector<std::pair<QString, JSONValue>> queued = std::exchange(m_outbox, {});
            for (const auto& [event, data] : queued)
                emitEvent(event, data);
        } else if (what == QLatin1String("needLogin")) {
            if (onLoginRequested)
                onLoginRequested();
        } else if (what == QLatin1String("close")) {
            if (onCloseRequested)
                onCloseRequested();
        }
    }
    Q_EMIT m_bridge->reply(id, QString(), QString());
}

QCoro::Task<> PanelView::runRequest(QPointer<PanelView> self, QPointer<PanelBridge> bridge, Dispatch dispatch,
                                    std::function<void(const QString&, const JSONValue&)> done, int id, QString type,
                                    JSONValue request)
{
    // The request always runs to its end; its reply reaches the page only while the panel exists.
    const JSONValue envelope = co_await dispatch(std::move(request));
    if (bridge)
        Q_EMIT bridge->reply(id, envelope.text(), QString());
    if (self && self->onRequestDone)
        self->onRequestDone(type, envelope);
    else if (!self && done)
        done(type, envelope);
}

void PanelView::rendererEnded()
{
    Log::warn(QStringLiteral("panel.crashed"));
    pageStarted();
    if (m_webView)
        QMetaObject::invokeMethod(m_webView, "reload");
}

void PanelView::pageStarted()
{
    m_ready = false;
    for (auto& [token, shot] : m_evaluations)
        shot.setValue(std::nullopt);
    m_evaluations.clear();
    // A new document of the page starts empty: what the page showed goes to it again once it is ready, ahead of
    // what waits already.
    std::vector<std::pair<QString, JSONValue>> outbox;
    const bool loadQueued =
        std::any_of(m_outbox.begin(), m_outbox.end(), [](const auto& e) { return e.first == QLatin1String("load"); });
    for (const auto& kept : m_replay) {
        const bool queued =
            std::any_of(m_outbox.begin(), m_outbox.end(), [&kept](const auto& e) { return e.first == kept.first; });
        if (!loadQueued && !queued)
            outbox.push_back(kept);
    }
    outbox.insert(outbox.end(), m_outbox.begin(), m_outbox.end());
    m_outbox = std::move(outbox);
}

void PanelView::evaluated(int token, QVariant result)
{
    const auto found = m_evaluations.find(token);
    if (found == m_evaluations.end())
        return;
    OneShot<std::optional<QVariant>> shot = found->second;
    m_evaluations.erase(found);
    shot.setValue(result.isValid() ? std::optional<QVariant>(std::move(result)) : std::nullopt);
}

QCoro::Task<std::optional<QVariant>> PanelView::evaluate(QString script)
{
    if (!m_webView)
        co_return std::nullopt;
    const int token = ++m_evaluationCount;
    OneShot<std::optional<QVariant>> shot;
    m_evaluations.emplace(token, shot);
    QMetaObject::invokeMethod(m_webView, "evaluate", Q_ARG(QVariant, token), Q_ARG(QVariant, script));
    // A page that goes away mid-script never calls back.
    QTimer::singleShot(evaluationLimit, m_hooks.get(), [this, token] { evaluated(token, QVariant()); });
    co_return co_await shot;
}

std::optional<QString> PanelView::panelFolder()
{
    const QString folder = qEnvironmentVariableIsSet("VANTROP_PANEL_DIR")
                               ? qEnvironmentVariable("VANTROP_PANEL_DIR")
                               : QCoreApplication::applicationDirPath() + QLatin1String("/../share/vantrop/panel");
    if (!QFileInfo(folder + QLatin1String("/index.html")).isFile())
        return std::nullopt;
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

void PanelView::clearStorage()
{
    const std::shared_ptr<PanelProfile> profile = PanelProfile::current().lock();
    if (!profile) {
        QDir(webDataFolder()).removeRecursively();
        return;
    }
    profile->clearHttpCache();
    for (PanelView* panel : livePanels()) {
        if (panel->m_webView)
            QMetaObject::invokeMethod(panel->m_webView, "emitEvent", Q_ARG(QVariant, clearScript));
    }
}

QCoro::Task<JSONValue> speakFromPanel(JSONValue request, Speech& speech)
{
    QString text;
    if (const auto member = request.member("text"); member && member->isString())
        text = *member->stringValue();
    std::optional<QString> accent;
    if (const auto member = request.member("accent"); member && member->isString())
        accent = *member->stringValue();
    co_await speech.speak(text, SpeechAccents::isUK(accent));
    co_return JSONValue::object({{"ok", true}, {"data", nullptr}});
}

} // namespace vantrop
