#include "core/api/QtHttpTransport.h"

#include "core/foundation/Async.h"

#include <QCoroNetworkReply>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>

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
    bool bodyTooLarge = false;
    QByteArray body; // read as it arrives, so the limit holds for the decompressed bytes
};

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A response head that Qt reads leniently but no sound server sends: no header fields at all (what Qt makes of a
// head with a line without a colon, whose fields it all drops), or Content-Length fields that disagree or are no
// number (Qt joins repeated fields with commas and cuts the body at the first).
bool isMalformedHead(const QNetworkReply& reply)
{
    const QList<QNetworkReply::RawHeaderPair>& fields = reply.rawHeaderPairs();
    if (fields.isEmpty())
        return true;
    for (const auto& [name, value] : fields) {
        if (name.compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        std::optional<QByteArray> first;
        for (const QByteArray& part : value.split(',')) {
            const QByteArray length = part.trimmed();
            const bool digits = !length.isEmpty() &&
                                std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (!digits || (first && *first != length))
                return true;
            first = length;
        }
    }
    return false;
}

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

    // One deadline for the whole transfer, redirects included.
    const auto outcome = std::make_shared<Outcome>();
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    deadline.start(m_timeout);

    QUrl url = request.url;
    QByteArray verb = rawLatin1(request.method).toString().toLatin1();
    std::optional<QByteArray> body = request.body;
    QList<QUrl> visited{url};
    for (int redirects = 0;; ++redirects) {
        QNetworkRequest outgoing(url);
        for (const auto& [name, value] : request.headers.fields())
            outgoing.setRawHeader(name, value);
        outgoing.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        outgoing.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        outgoing.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        outgoing.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        outgoing.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        outgoing.setTransferTimeout(int(request.timeout.count()));

        std::unique_ptr<QNetworkReply, ReplyDeleter> reply(body ? m_manager.sendCustomRequest(outgoing, verb, *body)
                                                                : m_manager.sendCustomRequest(outgoing, verb));
        QNetworkReply* const raw = reply.get();
        outcome->body.clear();

        const auto refuse = [raw, outcome] {
            outcome->bodyTooLarge = true;
            raw->abort();
        };
        QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, refuse] {
            const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > maxBodySize)
                refuse();
        });
        QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, outcome, refuse] {
            if (outcome->body.size() + raw->bytesAvailable() > maxBodySize)
                return refuse();
            outcome->body += raw->readAll();
        });
        const QMetaObject::Connection onDeadline = QObject::connect(&deadline, &QTimer::timeout, raw, [raw, outcome] {
            outcome->timedOut = true;
            raw->abort();
        });

        // The stop request may come from any thread; the abort runs on the reply's thread.
        std::stop_callback onStop(
            stop, [raw] { QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection); });

        if (!raw->isFinished())
            co_await raw;
        QObject::disconnect(onDeadline);

        if (stop.stop_requested())
            throw CancellationError();
        if (outcome->timedOut)
            throw TransportError(TransportError::Kind::timedOut);
        if (outcome->bodyTooLarge) {
            const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            throw TransportError(TransportError::Kind::bodyTooLarge, status.isValid() ? status.toInt() : 0);
        }

        const QNetworkReply::NetworkError error = raw->error();
        const QVariant statusAttribute = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
        // No status, or an interim one (1xx) as the final reply, is no HTTP response.
        if (isConnectionError(error) || error == QNetworkReply::OperationCanceledError || status < 200) {
            const bool notHTTP = error == QNetworkReply::ProtocolFailure ||
                                 error == QNetworkReply::ProtocolUnknownError ||
                                 (error == QNetworkReply::NoError && status < 200);
            throw TransportError(notHTTP                                ? TransportError::Kind::badServerResponse
                                 : error == QNetworkReply::TimeoutError ? TransportError::Kind::timedOut
                                                                        : TransportError::Kind::connectionFailed);
        }

        // Qt reports an HTTP error status as an error too; with a success status, an error is a body it could not
        // decode (a broken compressed stream), which is no response to pass on.
        if (status < 400 && error != QNetworkReply::NoError)
            throw TransportError(TransportError::Kind::badServerResponse);

        if (isMalformedHead(*raw))
            throw TransportError(TransportError::Kind::badServerResponse);

        if (isRedirect(status)) {
            // A redirect must say where to; Qt drops a Location field without a value.
            const QByteArray location = raw->rawHeader("Location").trimmed();
            if (location.isEmpty())
                throw TransportError(TransportError::Kind::badServerResponse);
            const QUrl target = url.resolved(QUrl::fromEncoded(location));
            if (!target.isValid() || !sameOrigin(request.url, target))
                throw TransportError(TransportError::Kind::redirectRefused);
            if (redirects == maxRedirects || visited.contains(target))
                throw TransportError(TransportError::Kind::tooManyRedirects);
            visited.append(target);
            // 303, and 301/302 after a POST, go on as a GET without a body, as browsers do.
            if (status == 303 || ((status == 301 || status == 302) && verb == "POST")) {
                verb = "GET";
                body.reset();
            }
            url = target;
            continue;
        }

        outcome->body += raw->readAll();
        HTTPReply result;
        result.body = std::move(outcome->body);
        result.response.status = status;
        result.response.url = raw->url();
        for (const auto& [name, value] : raw->rawHeaderPairs())
            result.response.headers.set(name, value);
        co_return result;
    }
}

} // namespace vantrop
