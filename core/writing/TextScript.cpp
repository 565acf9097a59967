/*
 * Classifies a text in one pass that sets two flags, which then give the code 0, 1 or 2.
 */
#include "core/writing/TextScript.h"

#include "platform/langid/UnicodeProperties.h"

namespace vantrop {

int textScriptMix(QStringView text)
{
    bool latin = false;
    bool other = false;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t scalar = text[i].unicode();
        if (QChar::isHighSurrogate(scalar) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        if (!platform::isAlphabetic(scalar))
            continue;
        // The limit goes by code point: é (U+00E9) counts as Latin, but ế (U+1EBF) lies above it
        // and counts as other.
        if (scalar <= 0x024F)
            latin = true;
        else
            other = true;
    }
    if (other)
        return latin ? 1 : 2;
    return 0;
}

} // namespace vantrop
