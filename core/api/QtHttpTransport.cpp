#include "core/api/QtHttpTransport.h"

#include "core/foundation/Async.h"

#include <QCoroNetworkReply>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace vantrop {
namespace {

// A jar that never keeps a cookie and never offers one.
class NoCookies final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// The system's proxy configuration, read for every request.
class SystemProxies final : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override { return systemProxyForQuery(query); }
};

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    const auto defaultPort = [](const QUrl& url) {
        const QString scheme = url.scheme().toLower();
        return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
    };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && defaultPort(a) == defaultPort(b);
}

// Errors of the connection itself, as opposed to the HTTP statuses Qt also reports as errors.
bool isConnectionError(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ConnectionRefusedError && error <= QNetworkReply::UnknownProxyError) ||
           error == QNetworkReply::ContentReSendError || error == QNetworkReply::ProtocolUnknownError ||
           error == QNetworkReply::ProtocolFailure;
}

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

// What happened to a reply besides its own outcome; shared with the handlers connected to it.
struct Outcome {
    bool timedOut = false;
    bool redirectRefused = false;
};

} // namespace

QtHttpTransport::QtHttpTransport(std::chrono::milliseconds timeout, Proxy proxy) : m_timeout(timeout)
{
    m_manager.setCookieJar(new NoCookies(&m_manager));
    m_manager.setCache(nullptr);
    if (proxy == Proxy::system)
        m_manager.setProxyFactory(new SystemProxies);
    else
        m_manager.setProxy(QNetworkProxy::NoProxy);
}

QCoro::Task<HTTPReply> QtHttpTransport::send(HTTPRequest request, std::stop_token stop)
{
    throwIfStopRequested(stop);

    QNetworkRequest outgoing(request.url);
    for (const auto& [name, value] : request.headers.fields())
        outgoing.setRawHeader(name, value);
    outgoing.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    outgoing.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    outgoing.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    outgoing.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    outgoing.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    outgoing.setTransferTimeout(int(request.timeout.count()));

    const QByteArray verb = rawLatin1(request.method).toString().toLatin1();
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(request.body
                                                           ? m_manager.sendCustomRequest(outgoing, verb, *request.body)
                                                           : m_manager.sendCustomRequest(outgoing, verb));
    QNetworkReply* const raw = reply.get();
    const auto outcome = std::make_shared<Outcome>();

    QObject::connect(raw, &QNetworkReply::redirected, raw, [raw, outcome, origin = request.url](const QUrl& target) {
        if (sameOrigin(origin, origin.resolved(target))) {
            Q_EMIT raw->redirectAllowed();
        } else {
            outcome->redirectRefused = true;
            raw->abort();
        }
    });

    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, raw, [raw, outcome] {
        outcome->timedOut = true;
        raw->abort();
    });
    deadline.start(m_timeout);

    // The stop request may come from any thread; the abort runs on the reply's thread.
    std::stop_callback onStop(stop,
                              [raw] { QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection); });

    if (!raw->isFinished())
        co_await raw;
    deadline.stop();

    if (stop.stop_requested())
        throw CancellationError();
    if (outcome->timedOut)
        throw TransportError(TransportError::Kind::timedOut);
    if (outcome->redirectRefused)
        throw TransportError(TransportError::Kind::redirectRefused);

    const QNetworkReply::NetworkError error = raw->error();
    const QVariant statusAttribute = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    if (isConnectionError(error) || error == QNetworkReply::OperationCanceledError || status <= 0) {
        const bool notHTTP = error == QNetworkReply::ProtocolFailure || error == QNetworkReply::ProtocolUnknownError ||
                             (error == QNetworkReply::NoError && status <= 0);
        throw TransportError(notHTTP                                ? TransportError::Kind::badServerResponse
                             : error == QNetworkReply::TimeoutError ? TransportError::Kind::timedOut
                                                                    : TransportError::Kind::connectionFailed);
    }

    HTTPReply result;
    result.body = raw->readAll();
    result.response.status = status;
    result.response.url = raw->url();
    for (const auto& [name, value] : raw->rawHeaderPairs())
        result.response.headers.set(name, value);
    co_return result;
}

} // namespace vantrop
