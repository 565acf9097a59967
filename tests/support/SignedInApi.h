// An ApiClient with a stored session over a scripted FakeTransport, and the account requests through it, for tests
// of the services built on it.
#pragma once

#include "core/account/AccountRequests.h"
#include "core/api/ApiClient.h"
#include "core/api/InMemorySessionStore.h"
#include "support/FakeTransport.h"

#include <QUrl>

#include <memory>

namespace vantrop::test {

struct SignedInApi {
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    std::shared_ptr<InMemorySessionStore> sessions = std::make_shared<InMemorySessionStore>(
        Session{QStringLiteral("access-1"), QStringLiteral("refresh-1"), SessionUser{}});
    ApiClient api{transport,
                  sessions,
                  [] { return QUrl(QStringLiteral("https://api.test")); },
                  ClientInfo{QStringLiteral("1.0"), false},
                  [] { return QStringLiteral("ja"); },
                  transport->clockFunction()};
    AccountRequests account{api};

    // The body bytes of the requests to a path below "/api/v1", in order.
    QList<QByteArray> bodies(const QString& path) const
    {
        QList<QByteArray> result;
        for (const FakeTransport::Recorded& request : transport->requests(ApiClient::apiPrefix + path))
            result.append(request.body.value_or(QByteArray()));
        return result;
    }

    // The JSON body of the only request to a path below "/api/v1" (null when there is not exactly one).
    JSONValue onlyBody(const QString& path) const
    {
        const QList<FakeTransport::Recorded> requests = transport->requests(ApiClient::apiPrefix + path);
        return requests.size() == 1 ? requests.first().json() : JSONValue();
    }
};

} // namespace vantrop::test
