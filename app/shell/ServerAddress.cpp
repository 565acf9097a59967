#include "app/shell/ServerAddress.h"

#include "core/api/KeychainSessionStore.h"

#include <QHostAddress>

namespace vantrop {

ServerAddress ServerAddress::production()
{
    return {Servers::baseURL(ServerChoice::prod), ServerChoice::prod, KeychainSessionStore::defaultAccount};
}

std::optional<ServerAddress> ServerAddress::development(const QString& url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("http") || !parsed.userInfo().isEmpty() ||
        parsed.hasQuery() || parsed.hasFragment())
        return std::nullopt;
    const QString host = parsed.host();
    const bool loopback =
        host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
    if (!loopback)
        return std::nullopt;
    QUrl base = parsed;
    QString path = base.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    base.setPath(path);
    return ServerAddress{base, ServerChoice::local, QStringLiteral("local")};
}

ServerAddress ServerAddress::choose(const std::optional<QString>& environmentValue, bool* refused)
{
    if (refused)
        *refused = false;
    if (!environmentValue || environmentValue->isEmpty())
        return production();
    if (auto local = development(*environmentValue))
        return *local;
    if (refused)
        *refused = true;
    return production();
}

} // namespace vantrop
