// How the user confirmed an account deletion: the password, an e-mailed code or a fresh browser sign-in.
#pragma once

#include "core/account/ExternalProof.h"
#include "core/foundation/JSONValue.h"

#include <QString>

#include <optional>

namespace vantrop {

class AccountDeletion {
public:
    static AccountDeletion byPassword(QString password);
    static AccountDeletion byCode(QString code);
    static AccountDeletion byProof(ExternalProof proof);

    const std::optional<QString>& password() const { return m_password; }
    const std::optional<QString>& code() const { return m_code; }
    const std::optional<ExternalProof>& proof() const { return m_proof; }

    // The body of DELETE "/me": "password", or "code", or the proof's "provider", "idToken", "nonce" and its
    // "authorizationCode" when it has one. The proof's display name is never sent.
    JSONValue json() const;

    bool operator==(const AccountDeletion&) const = default;

private:
    AccountDeletion() = default;

    std::optional<QString> m_password;
    std::optional<QString> m_code;
    std::optional<ExternalProof> m_proof;
};

} // namespace vantrop
