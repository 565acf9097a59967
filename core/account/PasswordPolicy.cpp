/*
 * Sorts each UTF-16 unit of a password into upper case, lower case, digit or symbol in one pass,
 * then names whatever is missing in a single localised text, an over-long password being answered
 * before the pass.
 */
#include "core/account/PasswordPolicy.h"

#include "core/foundation/L.h"

#include <QStringList>

namespace vantrop::PasswordPolicy {

QString rule()
{
    return L::text(QStringLiteral("password.rule"));
}

std::optional<QString> problem(const QString& password)
{
    const qsizetype n = password.size();
    if (n > maxLength)
        return L::text(QStringLiteral("password.tooLong"), {{QStringLiteral("max"), QString::number(maxLength)}});

    bool upper = false;
    bool lower = false;
    bool digit = false;
    bool symbol = false;
    for (const QChar c : password) {
        // A character beyond U+FFFF arrives as two surrogates, so an emoji counts as a symbol and
        // adds two to the length.
        if (c.isSurrogate()) {
            symbol = true;
            continue;
        }
        switch (QChar::category(char32_t(c.unicode()))) {
        case QChar::Letter_Uppercase:
            upper = true;
            break;
        case QChar::Letter_Lowercase:
            lower = true;
            break;
        case QChar::Number_DecimalDigit:
            digit = true;
            break;
        // Letters without case meet none of the four kinds: eight Chinese characters are long
        // enough but still lack all of them.
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
            break;
        // Spaces, punctuation, combining marks and numbers such as "²" land here.
        default:
            symbol = true;
            break;
        }
    }

    QStringList missing;
    if (n < minLength)
        missing.append(
            L::text(QStringLiteral("password.need.length"), {{QStringLiteral("min"), QString::number(minLength)}}));
    if (!upper)
        missing.append(L::text(QStringLiteral("password.need.upper")));
    if (!lower)
        missing.append(L::text(QStringLiteral("password.need.lower")));
    if (!digit)
        missing.append(L::text(QStringLiteral("password.need.digit")));
    if (!symbol)
        missing.append(L::text(QStringLiteral("password.need.symbol")));
    if (missing.isEmpty())
        return std::nullopt;
    // "abcdefg1" has 8 units, a lower-case letter and a digit, so the text lists upper and symbol.
    return L::text(QStringLiteral("password.missing"),
                   {{QStringLiteral("rule"), rule()},
                    {QStringLiteral("missing"), missing.join(L::text(QStringLiteral("password.need.separator")))}});
}

} // namespace vantrop::PasswordPolicy
