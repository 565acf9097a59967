#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace vantrop {

// White-space rules shared by the whole system. They work on Unicode scalars; the white-space set is the Unicode
// White_Space property (25 code points), which differs from QChar::isSpace and QString::trimmed.
// Positions are UTF-16 offsets into the given text.

// True for the 25 White_Space code points; scalars above U+FFFF never are.
constexpr bool isWhitespace(char32_t c) noexcept
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// True when at least one scalar of the text is not white space.
bool isNotBlank(QStringView text);

// Offset of the first scalar that is not white space.
std::optional<qsizetype> firstNonWhitespaceIndex(QStringView text);

// Offset of the first unit of the last scalar that is not white space.
std::optional<qsizetype> lastNonWhitespaceIndex(QStringView text);

// The text without leading and trailing white space; inner white space stays as it is.
QString trimmed(QStringView text);

// The words of the text: runs of non-white scalars; never an empty word.
QStringList splitWords(QStringView text);

// At most maxUnits UTF-16 units of the text; one unit fewer when the last unit kept would be a high surrogate,
// so a surrogate pair is never split. A negative maxUnits counts as 0.
QString cutUTF16(QStringView text, qsizetype maxUnits);

// The number of user-perceived characters (grapheme clusters) in the text.
qsizetype graphemeCount(QStringView text);

// A run of UTF-16 units as text: a trailing high surrogate is dropped, any other unpaired surrogate becomes U+FFFD.
QString stringFromUTF16Slice(QStringView units);

// Decodes %XX escapes that spell well-formed UTF-8; any other escape stays as it stood. "+" stays "+".
QString percentDecode(QStringView text);

// Encodes everything but A-Z a-z 0-9 - . _ ~ as %XX of its UTF-8 bytes (upper-case hex).
QString percentEncodeQuery(QStringView text);

// Escapes " & ' < > and writes U+00A0..U+00FF and scalars above U+FFFF as decimal character references.
QString escapeHTML(QStringView text);

} // namespace vantrop
