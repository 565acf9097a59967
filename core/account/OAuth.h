// The pure pieces of the browser sign-in: one-time values, PKCE, the Apple state and the authorisation addresses.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

namespace vantrop {

class JSONValue;

namespace OAuth {

using QueryItems = QList<std::pair<QString, QString>>;

inline const QString googleAuthorizeEndpoint = QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth");
inline const QString appleAuthorizeEndpoint = QStringLiteral("https://appleid.apple.com/auth/authorize");

// `byteCount` bytes from getrandom(2) as base64url without padding (43 characters for 32 bytes). Stops the process
// when the system cannot give random bytes; there is no weaker fallback.
QString randomToken(int byteCount = 32);
// Base64url without padding.
QString base64URL(const QByteArray& bytes);
// The PKCE S256 challenge of a verifier: base64url of the SHA-256 of its UTF-8 bytes.
QString codeChallenge(const QString& verifier);
// SHA-256 of the text's UTF-8 bytes in lower-case hexadecimal (64 characters).
QString sha256Hex(const QString& text);
// The text as a JSON string literal, quotes included, with the HTML-significant characters and everything outside
// printable ASCII written as \uXXXX (upper-case hex).
QString jsonString(const QString& text);

// The state of the Apple flow: base64url of {"r": return address, "n": value}.
QString appleState(const QUrl& returnURL, const QString& nonce);
struct AppleState {
    QUrl returnURL;
    QString nonce;
    bool operator==(const AppleState&) const = default;
};
// The address and value an Apple state carries; std::nullopt for anything malformed.
std::optional<AppleState> decodeAppleState(const QString& state);

// The base address, "?", and every pair as key "=" value, joined by "&"; keys and values percent-encoded
// (everything but A-Z a-z 0-9 - . _ ~). Pairs keep their order; an empty value is kept.
QUrl queryURL(const QString& base, const QueryItems& items);
QUrl googleAuthorizeURL(const QString& clientId, const QString& redirectURI, const QString& challenge,
                        const QString& state, const QString& nonce);
QUrl appleAuthorizeURL(const QString& servicesId, const QString& redirectURI, const QString& state,
                       const QString& nonce, bool askName);

// The name in the "user" text Apple sends on the first authorisation: "name" {"firstName", "lastName"}, trimmed;
// family name first without a space when either holds CJK. std::nullopt when there is none.
std::optional<QString> appleDisplayName(const std::optional<QString>& user);
// The member of an object when it is a string, trimmed of white space; otherwise the empty text.
QString trimmedString(const QString& key, const JSONValue& object);
// Whether a unit lies in U+3040..U+30FF, U+3400..U+9FFF or U+AC00..U+D7AF.
bool containsCJK(const QString& text);

} // namespace OAuth
} // namespace vantrop
