// Which API server this process talks to: the production server of the build, or a loopback development server
// named by the environment.
#pragma once

#include "core/foundation/Servers.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace vantrop {

// The server in use and where its session is kept.
struct ServerAddress {
    QUrl baseURL;
    ServerChoice choice = ServerChoice::prod;
    // The keyring account of the session: "default" for production, "local" for a development server, so that a
    // development run never replaces a real sign-in.
    QString keyringAccount;

    bool operator==(const ServerAddress&) const = default;

    static inline const QString environmentVariable = QStringLiteral("VANTROP_API_URL");

    // The production server of the build.
    static ServerAddress production();
    // A development server: an "http" URL on 127.0.0.1, ::1 or localhost, with any port and optional path,
    // without user information, query or fragment; nullopt for anything else.
    static std::optional<ServerAddress> development(const QString& url);
    // The server named by the environment's value when it is a development server, else production. `refused` is
    // set when a value was given but refused.
    static ServerAddress choose(const std::optional<QString>& environmentValue, bool* refused = nullptr);
};

} // namespace vantrop
