#pragma once

#include "capture/TextAssembler.h"

#include <QChar>
#include <QString>
#include <QStringView>

// Single-unit character classes of the recognised-text code, decided one UTF-16 unit at a time.
namespace vantrop::OcrUnits {

inline bool isASCIILetter(char16_t u)
{
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

inline bool isASCIIDigit(char16_t u)
{
    return u >= u'0' && u <= u'9';
}

// Not ASCII and not a surrogate: a unit whose Unicode category can be asked on its own.
inline bool isPlainNonASCII(char16_t u)
{
    return u > 127 && !QChar::isSurrogate(u);
}

inline bool isLetterCategory(QChar::Category c)
{
    return c == QChar::Letter_Uppercase || c == QChar::Letter_Lowercase || c == QChar::Letter_Titlecase ||
           c == QChar::Letter_Modifier || c == QChar::Letter_Other;
}

// An ASCII letter, or a non-ASCII, non-surrogate unit of a letter category.
inline bool isLetter(char16_t u)
{
    return TextAssembler::isUTF16Letter(u);
}

// An ASCII digit, or a non-ASCII, non-surrogate unit of the decimal-digit category.
inline bool isDecimalDigit(char16_t u)
{
    return isASCIIDigit(u) || (isPlainNonASCII(u) && QChar::category(char32_t(u)) == QChar::Number_DecimalDigit);
}

// Upper case that keeps the number of units: a-z to A-Z; another non-ASCII, non-surrogate unit takes its upper-case
// mapping when that is a single unit; everything else stays.
QString upperKeepingLength(QStringView text);

} // namespace vantrop::OcrUnits
