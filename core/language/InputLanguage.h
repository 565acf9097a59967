#pragma once

#include "platform/langid/LanguageRecognizer.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace vantrop {

// The language a text the user wrote is in, as a two-letter code, and its name for the "from" side of a rewrite.
struct InputLanguage {
    // From the script: any kana "ja", else Hangul syllables "ko", else CJK ideographs "zh", else Cyrillic "ru"; else
    // the first two letters (lower case) of the native tag when the text classifies as native for it; else "und".
    static QString guess(QStringView text, const std::optional<QString>& nativeTag,
                         const platform::LanguageRecognizer& recognizer = platform::ngramLanguageRecognizer());

    // The text of "lang.input." + the code's first two letters (lower case; no code or "un" takes guess() of the
    // text), or of "lang.input.other" when no pack has that key.
    static QString label(const std::optional<QString>& code, QStringView text, const std::optional<QString>& nativeTag,
                         const platform::LanguageRecognizer& recognizer = platform::ngramLanguageRecognizer());

    InputLanguage() = delete;
};

} // namespace vantrop
