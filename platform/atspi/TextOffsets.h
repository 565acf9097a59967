// Offsets in a text counted in Unicode characters (as the accessibility bus counts them) and in UTF-16 units.
#pragma once

#include <QString>

namespace vantrop::platform {

// The UTF-16 index of a character offset; offsets past the end give the text's length, negative ones 0.
qsizetype utf16FromCharacterOffset(const QString& text, qsizetype characters);

// The character offset of a UTF-16 index; an index inside a surrogate pair counts the pair's character as not yet
// reached. Indexes past the end give the text's character count, negative ones 0.
qsizetype characterOffsetFromUtf16(const QString& text, qsizetype index);

} // namespace vantrop::platform
