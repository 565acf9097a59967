#pragma once

#include "core/foundation/TextKind.h"
#include "platform/langid/LanguageRecognizer.h"

#include <QSet>
#include <QString>
#include <QStringView>

#include <optional>

namespace vantrop {

// Tells native, mixed and English text apart on the device. The writing system decides first; the language
// recogniser is consulted only for all-Latin text when the native language is itself written in Latin letters.
struct TextKindClassifier {
    static constexpr double englishAtLeast = 0.85; // recogniser's English probability for english
    static constexpr double nativeAtMost = 0.15;   // ... for native; anything between is mixed

    // The kind of the text for the native language tag (callers without one pass "en"); none without letters.
    static std::optional<TextKind>
    classify(QStringView text, QStringView nativeTag,
             const platform::LanguageRecognizer& recognizer = platform::ngramLanguageRecognizer());

    // True for scalars of the Basic Latin to Latin Extended-B, Latin Extended Additional, -C and -D blocks.
    static constexpr bool isLatin(char32_t scalar)
    {
        return scalar <= 0x024F || (scalar >= 0x1E00 && scalar <= 0x1EFF) || (scalar >= 0x2C60 && scalar <= 0x2C7F) ||
               (scalar >= 0xA720 && scalar <= 0xA7FF);
    }

    // Two-letter codes of the Latin-script languages for which the recogniser is consulted.
    static const QSet<QString>& latinScriptLanguages();

    // The recogniser's code for a two-letter code: "ms" reads as "id", "no" and "nn" as "nb".
    static QString recognizerCode(const QString& code);

    TextKindClassifier() = delete;
};

} // namespace vantrop
