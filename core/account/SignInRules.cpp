/*
 * Stateless helpers for the account pages: checks on typed addresses and codes, the choice of a
 * text for a failed request, and links into the web site. Both message functions take the
 * exception by its base class, find its real type with dynamic_cast and then test codes and
 * statuses in turn. The first match wins, so the order of those tests decides what the user reads.
 */
#include "core/account/SignInRules.h"

#include "core/api/ApiError.h"
#include "core/api/HTTPTransport.h"
#include "core/foundation/BuildConfig.h"
#include "core/foundation/L.h"
#include "core/foundation/TextHelpers.h"

namespace vantrop::SignInRules {
namespace {

// Compared by range because QChar::isDigit also accepts the digits of other scripts.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A non-empty code whose "error." key has a text in the packs.
bool hasCodeText(const ApiError& error)
{
    if (!error.code() || error.code()->isEmpty())
        return false;
    const QString key = QStringLiteral("error.") + *error.code();
    return L::hasText(key);
}

QString errorText(const char* code)
{
    return L::errorText(QString::fromLatin1(code));
}

QString text(const char* key)
{
    return L::text(QString::fromLatin1(key));
}

} // namespace

QUrl websiteURL()
{
    return QUrl(QString::fromUtf8(build::websiteURL), QUrl::StrictMode);
}

bool isPlausibleEmail(const QString& typed)
{
    const QString text = trimmed(typed);
    const qsizetype n = text.size();
    if (n < 2)
        return false;
    for (const QChar c : text) {
        if (isWhitespace(c.unicode()))
            return false;
    }
    const qsizetype at = text.indexOf(u'@', 1);
    if (at < 0)
        return false;
    for (qsizetype k = at + 2; k <= n - 2; ++k) {
        if (text[k] == u'.')
            return true;
    }
    return false;
}

bool isCompleteCode(const QString& text)
{
    if (text.size() != codeLength)
        return false;
    for (const QChar c : text) {
        if (!isAsciiDigit(c))
            return false;
    }
    return true;
}

QString codeDigits(const QString& typed)
{
    QString digits;
    for (const QChar c : typed) {
        // Anything that is not a digit is skipped and extra digits are dropped, so a pasted "123
        // 456 789" gives "123456".
        if (digits.size() == codeLength)
            break;
        if (isAsciiDigit(c))
            digits += c;
    }
    return digits;
}

QString message(const std::exception& error, bool registering)
{
    if (const auto* api = dynamic_cast<const ApiError*>(&error)) {
        const int status = api->status();
        if (status == 0)
            return errorText("NETWORK");
        // Has to come before the code lookup, which would otherwise return the general text for
        // ALREADY_EXISTS. While registering, a 409 with any other code is read the same way.
        if (registering && (api->code() == QLatin1String("ALREADY_EXISTS") || status == 409))
            return text("auth.error.registered");
        // A code with a text in the packs outranks the status rules below, which serve errors
        // whose code is absent or has no text.
        if (hasCodeText(*api))
            return api->message();
        if (status == 429)
            return errorText("RATE_LIMIT_EXCEEDED");
        if (status == 409)
            return errorText("ALREADY_EXISTS");
        if (status == 401)
            return errorText("INVALID_CREDENTIALS");
        if (status >= 500)
            return text("auth.error.unavailable");
        return api->message();
    }
    if (dynamic_cast<const NeedLoginError*>(&error))
        return text("app.needLogin");
    if (dynamic_cast<const TransportError*>(&error))
        return errorText("NETWORK");
    return text("error.unknown");
}

QString deleteMessage(const std::exception& error)
{
    if (const auto* api = dynamic_cast<const ApiError*>(&error)) {
        const int status = api->status();
        // Tested before the code lookup, so a 403 with any other code, or none, reads as a wrong
        // password.
        if (status == 403)
            return api->code() == QLatin1String("EXTERNAL_ACCOUNT_MISMATCH") ? errorText("EXTERNAL_ACCOUNT_MISMATCH")
                                                                             : errorText("WRONG_PASSWORD");
        if (status == 0)
            return text("settings.delete.offline");
        if (hasCodeText(*api))
            return api->message();
        if (status == 429)
            return errorText("RATE_LIMIT_EXCEEDED");
        if (status >= 500)
            return text("auth.error.unavailable");
        return isNotBlank(api->message()) ? api->message() : text("settings.delete.failed");
    }
    if (dynamic_cast<const NeedLoginError*>(&error))
        return text("settings.delete.sessionExpired");
    if (dynamic_cast<const TransportError*>(&error))
        return text("settings.delete.offline");
    return text("settings.delete.failed");
}

bool isPasswordNotSet(const std::exception& error)
{
    const auto* api = dynamic_cast<const ApiError*>(&error);
    // The code is optional; an error without one compares unequal, so the answer is false.
    return api && api->code() == QLatin1String("PASSWORD_NOT_SET");
}

QUrl legalLink(const QString& page, const QString& language)
{
    QString segment;
    // "pt-BR" becomes "/pt-br", and "zh-TW" becomes "/zh-tw" because only "zh-CN" has the short
    // form. The comparisons are case-sensitive.
    if (language == QLatin1String("en") || language.isEmpty() || language == QLatin1String("qps"))
        segment = QString();
    else if (language == QLatin1String("zh-CN"))
        segment = QStringLiteral("/zh");
    else
        segment = u'/' + percentEncodeQuery(language.toLower());
    return QUrl(websiteURL().toString() + segment + u'/' + percentEncodeQuery(page), QUrl::StrictMode);
}

QUrl termsLink(const QString& language)
{
    return legalLink(QStringLiteral("terms"), language);
}

QUrl privacyLink(const QString& language)
{
    return legalLink(QStringLiteral("privacy"), language);
}

QUrl supportLink(const QString& language)
{
    return legalLink(QStringLiteral("support"), language);
}

} // namespace vantrop::SignInRules
