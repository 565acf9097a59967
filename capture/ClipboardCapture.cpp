#include "capture/ClipboardCapture.h"

#include "capture/TextAssembler.h"
#include "core/foundation/TextHelpers.h"

#include <QHostAddress>

namespace vantrop {
namespace {

bool isAlpha(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isHex(char16_t c)
{
    return isDigit(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

bool isUnreserved(char16_t c)
{
    return isAlpha(c) || isDigit(c) || c == u'-' || c == u'.' || c == u'_' || c == u'~';
}

bool isSubDelim(char16_t c)
{
    switch (c) {
    case u'!':
    case u'$':
    case u'&':
    case u'\'':
    case u'(':
    case u')':
    case u'*':
    case u'+':
    case u',':
    case u';':
    case u'=':
        return true;
    default:
        return false;
    }
}

// True when every unit is unreserved, a sub-delimiter, one of `extra`, or part of a "%XX" escape.
bool allowed(QStringView text, QStringView extra)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'%') {
            if (i + 2 >= text.size() || !isHex(text[i + 1].unicode()) || !isHex(text[i + 2].unicode())) {
                return false;
            }
            i += 2;
        } else if (!isUnreserved(c) && !isSubDelim(c) && !extra.contains(QChar(c))) {
            return false;
        }
    }
    return true;
}

struct Authority {
    QString scheme;
    std::optional<QString> host; // as spelled, without brackets; absent when the address has no authority
};

// Splits an RFC 3986 URI into its scheme and the host of its authority; std::nullopt when it is not one.
std::optional<Authority> parseURI(QStringView text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon <= 0 || !isAlpha(text[0].unicode())) {
        return std::nullopt;
    }
    for (qsizetype i = 1; i < colon; ++i) {
        const char16_t c = text[i].unicode();
        if (!isAlpha(c) && !isDigit(c) && c != u'+' && c != u'-' && c != u'.') {
            return std::nullopt;
        }
    }
    Authority result{text.left(colon).toString(), std::nullopt};
    QStringView rest = text.mid(colon + 1);

    // The fragment and the query may hold pchar, "/" and "?".
    if (const qsizetype hash = rest.indexOf(u'#'); hash >= 0) {
        if (!allowed(rest.mid(hash + 1), u":@/?")) {
            return std::nullopt;
        }
        rest = rest.left(hash);
    }
    if (const qsizetype question = rest.indexOf(u'?'); question >= 0) {
        if (!allowed(rest.mid(question + 1), u":@/?")) {
            return std::nullopt;
        }
        rest = rest.left(question);
    }
    if (rest.startsWith(u"//")) {
        rest = rest.mid(2);
        const qsizetype slash = rest.indexOf(u'/');
        const QStringView authority = slash >= 0 ? rest.left(slash) : rest;
        rest = slash >= 0 ? rest.mid(slash) : QStringView();

        QStringView hostPort = authority;
        if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0) {
            if (!allowed(authority.left(at), u":")) {
                return std::nullopt; // user information holds no "@"
            }
            hostPort = authority.mid(at + 1);
        }
        QStringView host = hostPort;
        QStringView port;
        if (hostPort.startsWith(u'[')) {
            const qsizetype close = hostPort.indexOf(u']');
            if (close < 0) {
                return std::nullopt;
            }
            host = hostPort.mid(1, close - 1);
            const QStringView after = hostPort.mid(close + 1);
            if (!after.isEmpty()) {
                if (!after.startsWith(u':')) {
                    return std::nullopt;
                }
                port = after.mid(1);
            }
            const bool future = host.startsWith(u'v') || host.startsWith(u'V');
            if (future) {
                const qsizetype dot = host.indexOf(u'.');
                if (dot < 2 || dot + 1 >= host.size() || !allowed(host.mid(dot + 1), u":")) {
                    return std::nullopt;
                }
                for (qsizetype i = 1; i < dot; ++i) {
                    if (!isHex(host[i].unicode())) {
                        return std::nullopt;
                    }
                }
            } else {
                QHostAddress address;
                if (host.contains(u'%') || !address.setAddress(host.toString()) ||
                    address.protocol() != QAbstractSocket::IPv6Protocol) {
                    return std::nullopt;
                }
            }
        } else {
            if (const qsizetype portColon = hostPort.indexOf(u':'); portColon >= 0) {
                host = hostPort.left(portColon);
                port = hostPort.mid(portColon + 1);
            }
            if (!allowed(host, {})) {
                return std::nullopt;
            }
        }
        for (QChar c : port) {
            if (!isDigit(c.unicode())) {
                return std::nullopt;
            }
        }
        result.host = host.toString();
    }
    // The path: pchar and "/".
    if (!allowed(rest, u":@/")) {
        return std::nullopt;
    }
    return result;
}

} // namespace

const QSet<QString>& ClipboardCapture::sensitiveTypes()
{
    static const QSet<QString> types{concealedType, transientType, autoGeneratedType};
    return types;
}

bool ClipboardCapture::isConcealedOrTransient(const QStringList& types, const TypeData& data)
{
    if (types.contains(concealedType) || types.contains(transientType)) {
        return true;
    }
    if (types.contains(passwordManagerHintType) && data) {
        const std::optional<QByteArray> hint = data(passwordManagerHintType);
        return hint && hint->trimmed() == "secret";
    }
    return false;
}

bool ClipboardCapture::isSensitive(const QStringList& types, const TypeData& data)
{
    return types.contains(autoGeneratedType) || isConcealedOrTransient(types, data);
}

ClipboardRead ClipboardCapture::read(PasteboardSource& pasteboard, const WordChecker* checker, bool denied)
{
    if (denied) {
        return ClipboardRead::denied();
    }
    if (isSensitive(pasteboard.types(), [&pasteboard](const QString& type) { return pasteboard.data(type); })) {
        return ClipboardRead::sensitive();
    }
    const QString text = pasteboard.string().value_or(QString());
    QString cleaned = TextAssembler::cleanUnits(cutUTF16(text, readLength), checker);
    if (cleaned.size() > maxLength) {
        cleaned = cutUTF16(cleaned, maxLength);
    }
    if (cleaned.isEmpty()) {
        return ClipboardRead::noText();
    }
    return ClipboardRead::text(TextAssembler::decodeUnits(cleaned), sourceHost(pasteboard.sourceURL()));
}

std::optional<QString> ClipboardCapture::sourceHost(const std::optional<QString>& address)
{
    if (!address) {
        return std::nullopt;
    }
    const QStringView trimmedText = TextAssembler::trimWhitespace(*address);
    if (trimmedText.isEmpty()) {
        return std::nullopt;
    }
    const std::optional<Authority> uri = parseURI(trimmedText);
    if (!uri || !uri->host) {
        return std::nullopt;
    }
    const QString scheme = uri->scheme.toLower();
    if (scheme != u"http" && scheme != u"https") {
        return std::nullopt;
    }
    QString host = uri->host->toLower();
    if (host.startsWith(u"www.")) {
        host.remove(0, 4);
    }
    if (host.isEmpty()) {
        return std::nullopt;
    }
    return host;
}

} // namespace vantrop
