/*
 * Makes the values and addresses of a browser sign-in with Google or Apple and reads back what
 * Apple's flow returns. randomToken, codeChallenge and sha256Hex supply the secrets and their
 * hashes, and the two authorize functions place given values into a query through queryURL.
 * appleState packs a return address and nonce into one text that decodeAppleState unpacks. The
 * functions keep no state, so the caller must hold on to the verifier and nonce. Malformed input
 * from outside yields nullopt, while a broken address or random generator ends the process.
 */
#include "core/account/OAuth.h"

#include "core/foundation/JSONParser.h"
#include "core/foundation/JSONValue.h"
#include "core/foundation/TextHelpers.h"

#include <QCryptographicHash>

#include <cerrno>
#include <sys/random.h>

namespace vantrop::OAuth {

// Returns the random bytes as unpadded base64url text: 32 bytes become 43 characters. A count of
// zero or less gives an empty string.
QString randomToken(int byteCount)
{
    QByteArray bytes(qMax(byteCount, 0), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // goes on from the filled part until the buffer is full.
        const ssize_t got = getrandom(bytes.data() + filled, size_t(bytes.size() - filled), 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            qFatal("OAuth: the system's random generator failed");
        }
        filled += got;
    }
    return base64URL(bytes);
}

QString base64URL(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Hashes the verifier's text, not the bytes it was encoded from, as the S256 method of PKCE
// requires. The raw digest is encoded, not its hex form.
QString codeChallenge(const QString& verifier)
{
    return base64URL(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

QString sha256Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Writes a quoted JSON string in pure ASCII. Inside the switch, continue moves on to the next
// character; the others reach the test below.
QString jsonString(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case 0x08:
            out += QLatin1String("\\b");
            continue;
        case 0x09:
            out += QLatin1String("\\t");
            continue;
        case 0x0A:
            out += QLatin1String("\\n");
            continue;
        case 0x0C:
            out += QLatin1String("\\f");
            continue;
        case 0x0D:
            out += QLatin1String("\\r");
            continue;
        case u'\\':
            out += QLatin1String("\\\\");
            continue;
        default:
            break;
        }
        const bool escaped = u < 0x20 || u >= 0x7F || u == u'"' || u == u'&' || u == u'\'' || u == u'+' || u == u'<' ||
                             u == u'>' || u == u'`';
        if (escaped)
            out += QLatin1String("\\u") + QString::number(uint(u), 16).rightJustified(4, u'0').toUpper();
        else
            out += c;
    }
    out += u'"';
    return out;
}

// The member names "r" and "n" must match those decodeAppleState looks up.
QString appleState(const QUrl& returnURL, const QString& nonce)
{
    const QString json = QLatin1String("{\"r\":") + jsonString(returnURL.toString(QUrl::FullyEncoded)) +
                         QLatin1String(",\"n\":") + jsonString(nonce) + u'}';
    return base64URL(json.toUtf8());
}

// Undoes appleState step by step and returns nullopt at the first step that fails, so a caller
// gets both members or nothing.
std::optional<AppleState> decodeAppleState(const QString& state)
{
    QString standard = state;
    standard.replace(u'-', u'+').replace(u'_', u'/');
    // Restores the padding that base64URL omits: 6 characters get two "=", 7 get one, and the
    // outer remainder turns 4 into 0 for a length of 8.
    standard.append(QString((4 - standard.size() % 4) % 4, u'='));
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(standard.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // A character outside Latin-1 became "?" above, which the decoder refuses.
    if (!decoded)
        return std::nullopt;
    JSONValue root;
    try {
        root = JSONParser::parse(*decoded);
    } catch (const JSONParseError&) {
        return std::nullopt;
    }
    if (!root.isObject())
        return std::nullopt;
    const OptionalRef<JSONValue> r = root.member(QStringLiteral("r"));
    const OptionalRef<JSONValue> n = root.member(QStringLiteral("n"));
    if (!r || !n || !r->isString() || !n->isString())
        return std::nullopt;
    const QUrl url(*r->stringValue(), QUrl::StrictMode);
    // A relative address such as "/done" is a valid QUrl, so the scheme is tested as well.
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return AppleState{url, *n->stringValue()};
}

// Joins the items in the given order, encoding keys and values before the strict parse. The base
// must not carry a query of its own, as a "?" is always added.
QUrl queryURL(const QString& base, const QueryItems& items)
{
    QString text = base + u'?';
    bool first = true;
    for (const auto& [key, value] : items) {
        if (!first)
            text += u'&';
        first = false;
        text += percentEncodeQuery(key);
        text += u'=';
        text += percentEncodeQuery(value);
    }
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        qFatal("OAuth: an authorisation address is not valid");
    return url;
}

// The challenge has to come from codeChallenge, because the query announces S256; the verifier
// itself stays out of the address.
QUrl googleAuthorizeURL(const QString& clientId, const QString& redirectURI, const QString& challenge,
                        const QString& state, const QString& nonce)
{
    return queryURL(googleAuthorizeEndpoint, {
                                                 {QStringLiteral("client_id"), clientId},
                                                 {QStringLiteral("redirect_uri"), redirectURI},
                                                 {QStringLiteral("response_type"), QStringLiteral("code")},
                                                 {QStringLiteral("scope"), QStringLiteral("openid email profile")},
                                                 {QStringLiteral("code_challenge"), challenge},
                                                 {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
                                                 {QStringLiteral("state"), state},
                                                 {QStringLiteral("nonce"), nonce},
                                                 {QStringLiteral("prompt"), QStringLiteral("select_account")},
                                             });
}

// With form_post the browser returns by POST, which LoopbackRequest::parse refuses, so redirectURI
// must name an endpoint that takes a form. The scope is added only when the name is wanted.
QUrl appleAuthorizeURL(const QString& servicesId, const QString& redirectURI, const QString& state,
                       const QString& nonce, bool askName)
{
    QueryItems items{
        {QStringLiteral("client_id"), servicesId},
        {QStringLiteral("redirect_uri"), redirectURI},
        {QStringLiteral("response_type"), QStringLiteral("code id_token")},
        {QStringLiteral("response_mode"), QStringLiteral("form_post")},
    };
    if (askName)
        items.append({QStringLiteral("scope"), QStringLiteral("name email")});
    items.append({QStringLiteral("state"), state});
    items.append({QStringLiteral("nonce"), nonce});
    return queryURL(appleAuthorizeEndpoint, items);
}

// A missing member, one of another type and a blank string all come back empty, so the caller
// needs a single test.
QString trimmedString(const QString& key, const JSONValue& object)
{
    const OptionalRef<JSONValue> member = object.member(key);
    if (!member || !member->isString())
        return {};
    return trimmed(*member->stringValue());
}

// Looks for kana, Han ideographs and Hangul syllables by UTF-16 unit. Ideographs beyond 0xFFFF are
// stored as surrogates and do not match these ranges.
bool containsCJK(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3040 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7AF))
            return true;
    }
    return false;
}

// Reads a JSON object with a nested "name" and returns nullopt when no usable part is found. "Ann"
// and "Lee" give "Ann Lee".
std::optional<QString> appleDisplayName(const std::optional<QString>& user)
{
    if (!user || !isNotBlank(*user))
        return std::nullopt;
    JSONValue root;
    try {
        root = JSONParser::parse(user->toUtf8());
    } catch (const JSONParseError&) {
        return std::nullopt;
    }
    if (!root.isObject())
        return std::nullopt;
    const OptionalRef<JSONValue> name = root.member(QStringLiteral("name"));
    if (!name || !name->isObject())
        return std::nullopt;
    const QString first = trimmedString(QStringLiteral("firstName"), *name);
    const QString last = trimmedString(QStringLiteral("lastName"), *name);
    if (first.isEmpty() && last.isEmpty())
        return std::nullopt;
    // One such character in either part is enough to put the family name first without a space:
    // "太郎" and "山田" give "山田太郎". If one part is empty, the joined text is just the other.
    if (containsCJK(first + last))
        return last + first;
    if (first.isEmpty())
        return last;
    if (last.isEmpty())
        return first;
    return first + u' ' + last;
}

} // namespace vantrop::OAuth
