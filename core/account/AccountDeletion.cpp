/*
 * Builds the JSON body that confirms an account deletion. The constructor is private, so a
 * deletion starts in one of three factories, each filling one optional and leaving the other two
 * empty. json() then writes the members of whichever is set.
 */
#include "core/account/AccountDeletion.h"

namespace vantrop {

AccountDeletion AccountDeletion::byPassword(QString password)
{
    AccountDeletion deletion;
    deletion.m_password = std::move(password);
    return deletion;
}

AccountDeletion AccountDeletion::byCode(QString code)
{
    AccountDeletion deletion;
    deletion.m_code = std::move(code);
    return deletion;
}

AccountDeletion AccountDeletion::byProof(ExternalProof proof)
{
    AccountDeletion deletion;
    deletion.m_proof = std::move(proof);
    return deletion;
}

JSONValue AccountDeletion::json() const
{
    JSONObject body;
    if (m_password)
        body.setValue(*m_password, QStringLiteral("password"));
    if (m_code)
        body.setValue(*m_code, QStringLiteral("code"));
    if (m_proof) {
        body.setValue(m_proof->provider, QStringLiteral("provider"));
        body.setValue(m_proof->idToken, QStringLiteral("idToken"));
        body.setValue(m_proof->nonce, QStringLiteral("nonce"));
        // Without an authorization code the member is left out, not sent as null.
        if (m_proof->authorizationCode)
            body.setValue(*m_proof->authorizationCode, QStringLiteral("authorizationCode"));
    }
    return JSONValue(std::move(body));
}

} // namespace vantrop
