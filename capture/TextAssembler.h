// Cleaning of copied and recognised text into one line of running text, on UTF-16 code units.
#pragma once

#include "capture/WordChecker.h"

#include <QChar>
#include <QString>
#include <QStringView>

#include <optional>

namespace vantrop::TextAssembler {

namespace detail {
// Classes of the units below 0x100: bit 1 whitespace, bit 2 letter.
constexpr auto latin1Classes = [] {
    struct Table {
        unsigned char bits[256] = {};
    } t;
    for (int u = 9; u <= 13; ++u) {
        t.bits[u] = 1;
    }
    t.bits[32] = t.bits[0x85] = t.bits[0xA0] = 1;
    for (int u = 'A'; u <= 'Z'; ++u) {
        t.bits[u] = t.bits[u + 32] = 2;
    }
    return t;
}();
} // namespace detail

constexpr char16_t softHyphen = 0xAD;
constexpr char16_t hyphen = u'-';

// Tab, line feed, vertical tab, form feed, carriage return, space, next line, no-break space, and any other
// non-surrogate unit whose category is a space, line or paragraph separator. Surrogates never are.
inline bool isUTF16Whitespace(char16_t u)
{
    if (u < 0x100) {
        return detail::latin1Classes.bits[u] & 1;
    }
    if (QChar::isSurrogate(u)) {
        return false;
    }
    const QChar::Category c = QChar::category(char32_t(u));
    return c == QChar::Separator_Space || c == QChar::Separator_Line || c == QChar::Separator_Paragraph;
}

// ASCII letters, and any unit above 127 that is not a surrogate and whose category is a letter category (upper,
// lower, title, modifier, other). Digits, marks, punctuation and surrogates (every character outside the BMP) are not.
inline bool isUTF16Letter(char16_t u)
{
    if (u < 128) {
        return detail::latin1Classes.bits[u] & 2;
    }
    if (QChar::isSurrogate(u)) {
        return false;
    }
    const QChar::Category c = QChar::category(char32_t(u));
    return c == QChar::Letter_Uppercase || c == QChar::Letter_Lowercase || c == QChar::Letter_Titlecase ||
           c == QChar::Letter_Modifier || c == QChar::Letter_Other;
}

// The cleaned text of `text` (the empty text when absent): cleanUnits, then every unpaired surrogate as U+FFFD.
QString clean(const std::optional<QString>& text, const WordChecker* checker = nullptr);

// Soft hyphens and the C0 controls but tab and line breaks (NUL included) removed, then joinHyphenated, then
// collapseWhitespace. The result may end in half a surrogate pair
// only when the input did.
QString cleanUnits(QStringView units, const WordChecker* checker = nullptr);

// Every word broken by a hyphen at a line end ("in-\nformation") joined again: without the hyphen when the checker
// knows the joined word, else with it ("in-formation"). Only a first part's first break is joined.
QString joinHyphenated(QStringView units, const WordChecker* checker = nullptr);

// Every run of whitespace as one space, none at either end.
QString collapseWhitespace(QStringView text);

// The units without whitespace at either end (a view into the same storage).
QStringView trimWhitespace(QStringView units);

// True when at least one unit is an ASCII letter.
bool hasASCIILetter(QStringView text);

// The units as text: every unpaired surrogate becomes U+FFFD.
QString decodeUnits(QStringView units);

} // namespace vantrop::TextAssembler
