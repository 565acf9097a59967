// The small rules of the sign-in, registration, reset and deletion pages: typed input, error texts, legal links.
#pragma once

#include <QString>
#include <QUrl>

#include <exception>

namespace vantrop::SignInRules {

// Digits of every e-mailed code.
inline constexpr int codeLength = 6;

// The product web site's base address (a build setting), without a trailing slash.
QUrl websiteURL();

// Trimmed, at least 2 units, no white space inside, an "@" after the first unit and a "." at least two units after
// it with a unit after the ".".
bool isPlausibleEmail(const QString& typed);
// Exactly codeLength ASCII digits, nothing trimmed.
bool isCompleteCode(const QString& text);
// The ASCII digits of the text, the first codeLength of them.
QString codeDigits(const QString& typed);

// The text for a failed sign-in, registration or reset request.
QString message(const std::exception& error, bool registering);
// The text for a failed account deletion or deletion-code request.
QString deleteMessage(const std::exception& error);
// Whether the error is the server's refusal of a password sign-in for an account without a password.
bool isPasswordNotSet(const std::exception& error);

// The base address, a language segment ("" for "en", "" and "qps", "/zh" for "zh-CN", else "/" and the tag in
// lower case), "/" and the page.
QUrl legalLink(const QString& page, const QString& language);
QUrl termsLink(const QString& language);
QUrl privacyLink(const QString& language);
QUrl supportLink(const QString& language);

} // namespace vantrop::SignInRules
