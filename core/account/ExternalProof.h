// The proof of a browser sign-in, handed to the external sign-in or to an account deletion.
#pragma once

#include <QString>

#include <optional>

namespace vantrop {

struct ExternalProof {
    QString provider; // "apple" or "google"
    QString idToken;
    QString nonce; // the raw value whose SHA-256 the provider bound to the token
    std::optional<QString> authorizationCode;
    std::optional<QString> displayName;

    bool operator==(const ExternalProof&) const = default;
};

} // namespace vantrop
