/*
 * Builds the error value of a failed request and derives from its status and code whether a repeat
 * can help and how it reads in a log. The message is for display and stays out of the log text.
 */
#include "core/api/ApiError.h"

#include "core/foundation/L.h"

namespace vantrop {

ApiError::ApiError(QString message, int status, std::optional<QString> code, JSONObject args)
    : m_message(std::move(message)), m_status(status), m_code(std::move(code)), m_args(std::move(args)),
      m_what(m_message.toUtf8())
{}

ApiError ApiError::network()
{
    const QString code = QStringLiteral("NETWORK");
    return ApiError(L::errorText(code), 0, code);
}

bool ApiError::isPermanent() const
{
    // 409 gives true, while 429, 500 and the 0 of a request without a reply give false.
    return m_status >= 400 && m_status <= 499 && m_status != 429;
}

QString ApiError::description() const
{
    QString text = QLatin1String("ApiError(") + QString::number(m_status);
    if (m_code)
        text += QLatin1String(", ") + *m_code;
    return text + QLatin1Char(')');
}

bool ApiError::operator==(const ApiError& other) const
{
    return m_message == other.m_message && m_status == other.m_status && m_code == other.m_code &&
           m_args == other.m_args;
}

QString ApiError::logDescription() const
{
    return description(); // the message may echo what the user sent
}

} // namespace vantrop
