// The module that holds every call into the web engine (libvantrop-panel-web.so): the scheme, the profile, the
// request filter and the scheme's handler. It links only Qt.
#include "app/panel/PanelScheme.h"
#include "app/panel/PanelSchemeHandler.h"
#include "app/panel/PanelWebEngine.h"

#include <QQuickWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlScheme>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

namespace vantrop {

namespace {

// The page may load nothing but the panel's own resources.
class PanelOnlyInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    // The decision rests on the scheme alone; a request that passes is answered by the handler
    // installed in Profile.
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (info.requestUrl().scheme() != QLatin1String(panelScheme))
            info.block(true);
    }
};

// Owns the handler and the interceptor as members, while the Qt profile keeps bare pointers to
// both. That is why the destructor detaches them and why copying is ruled out.
class Profile final : public PanelWebProfile {
public:
    Profile(const QString& folder, const QString& storageName, const QString& dataFolder)
        : m_profile(new QQuickWebEngineProfile), m_handler(folder)
    {
        // The name is set first, so that the profile has one when it turns from memory to disk.
        m_profile->setStorageName(storageName);
        m_profile->setOffTheRecord(false);
        // With the folder "/d" and the name "panel", storage goes to "/d/panel" and the cache to
        // "/d/cache".
        m_profile->setPersistentStoragePath(dataFolder + QLatin1Char('/') + storageName);
        m_profile->setCachePath(dataFolder + QLatin1String("/cache"));
        m_profile->installUrlSchemeHandler(QByteArray(panelScheme), &m_handler);
        m_profile->setUrlRequestInterceptor(&m_interceptor);
    }
    ~Profile() override
    {
        // deleteLater lets the profile outlive this object until the event loop runs, so its
        // pointers to the two members have to go before they are destroyed.
        m_profile->removeAllUrlSchemeHandlers();
        m_profile->setUrlRequestInterceptor(nullptr);
        m_profile->deleteLater();
    }
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    QObject* profile() const override { return m_profile; }
    void setFolder(const QString& folder) override { m_handler.setFolder(folder); }
    void clearHttpCache() override { m_profile->clearHttpCache(); }

private:
    QQuickWebEngineProfile* m_profile;
    PanelSchemeHandler m_handler;
    PanelOnlyInterceptor m_interceptor;
};

class Engine final : public PanelWebEngine {
public:
    std::unique_ptr<PanelWebProfile> makeProfile(const QString& folder, const QString& storageName,
                                                 const QString& dataFolder) override
    {
        return std::make_unique<Profile>(folder, storageName, dataFolder);
    }
};

} // namespace

} // namespace vantrop

extern "C" Q_DECL_EXPORT vantrop::PanelWebEngine* vantropPanelWebEngine()
{
    // The engine is never deleted. makeProfile can be reached only through it, so the scheme is
    // registered before a profile exists that could use it.
    static vantrop::Engine* const engine = [] {
        QWebEngineUrlScheme scheme(vantrop::panelScheme);
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
        // CORS lets the page load its script modules and use fetch within its own origin.
        scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme |
                        QWebEngineUrlScheme::CorsEnabled);
        QWebEngineUrlScheme::registerScheme(scheme);
        return new vantrop::Engine;
    }();
    return engine;
}

extern "C" Q_DECL_EXPORT void vantropPanelWebEngineInitialize()
{
    // The scheme has to be registered before the engine is set up, so this call must stay first.
    vantropPanelWebEngine();
    QtWebEngineQuick::initialize();
}
