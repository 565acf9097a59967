/*
 * Both conversions walk the text from its start, stepping over a high surrogate and the low one
 * after it as one character and over a lone surrogate as one too.
 */
#include "platform/atspi/TextOffsets.h"

namespace vantrop::platform {

qsizetype utf16FromCharacterOffset(const QString& text, qsizetype characters)
{
    qsizetype index = 0;
    for (qsizetype seen = 0; seen < characters && index < text.size(); ++seen) {
        const bool pair = text[index].isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate();
        index += pair ? 2 : 1;
    }
    return index;
}

qsizetype characterOffsetFromUtf16(const QString& text, qsizetype index)
{
    qsizetype characters = 0;
    const qsizetype end = std::min(index, text.size());
    for (qsizetype i = 0; i < end; ++characters) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        // With one letter before a pair, index 2 gives 1: the pair would end at 3.
        if (pair && i + 2 > end)
            break; // the index splits this pair
        i += pair ? 2 : 1;
    }
    return characters;
}

} // namespace vantrop::platform
