/*
 * Stores the typed texts and announces changes. A setter returns early on an equal text, which
 * stops a two-way binding from echoing. The display name does not raise `edited`, so typing it
 * leaves a shown error standing.
 */
#include "app/signin/LoginFields.h"

#include "core/account/SignInRules.h"

namespace vantrop {

LoginFields::LoginFields(QString email, QObject* parent) : QObject(parent), m_email(std::move(email)) {}

void LoginFields::setDisplayName(const QString& name)
{
    if (name == m_displayName)
        return;
    m_displayName = name;
    Q_EMIT displayNameChanged();
}

void LoginFields::setEmail(const QString& email)
{
    if (email == m_email)
        return;
    m_email = email;
    Q_EMIT emailChanged();
    Q_EMIT edited();
}

void LoginFields::setPassword(const QString& password)
{
    if (password == m_password)
        return;
    m_password = password;
    Q_EMIT passwordChanged();
    Q_EMIT edited();
}

void LoginFields::setNewPassword(const QString& password)
{
    if (password == m_newPassword)
        return;
    m_newPassword = password;
    Q_EMIT newPasswordChanged();
    Q_EMIT edited();
}

void LoginFields::setCode(const QString& code)
{
    if (code == m_code)
        return;
    // The typed text is published first, so that a field showing it is set back to the digits.
    m_code = code;
    Q_EMIT codeChanged();
    const QString digits = SignInRules::codeDigits(m_code);
    if (digits != m_code) {
        // The nested call announces the final text and raises `edited`, so the outer call must
        // return. With "12" stored, typing "12a" stores "12a", then "12": two codeChanged, one
        // edited.
        setCode(digits);
        return;
    }
    Q_EMIT edited();
}

} // namespace vantrop
