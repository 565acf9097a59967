#pragma once

#include "platform/langid/LanguageRecognizer.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace vantrop {

// Whether a text reads as written in the user's native language (how-to-say) rather than as text to translate.
struct NativeText {
    // True for mostly non-Latin text; otherwise, with a native tag and more than one word with letters, whether
    // TextKindClassifier::classify gives native. A single Latin-script word is never native.
    static bool looksNative(QStringView text, const std::optional<QString>& nativeTag,
                            const platform::LanguageRecognizer& recognizer = platform::ngramLanguageRecognizer());

    // True when fewer than half of the text's letters are Latin; false without letters.
    static bool isMostlyNonLatin(QStringView text);

    // The number of white-space separated pieces holding at least one letter (pieces of whole characters).
    static int letterWordCount(QStringView text);

    NativeText() = delete;
};

} // namespace vantrop
