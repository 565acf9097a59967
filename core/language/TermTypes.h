#pragma once

#include <QString>

#include <optional>

namespace vantrop {

// Entry kinds of saved entries and translated text, and the length limits (UTF-16 code units) applied to them.
struct TermTypes {
    static inline const QString word = QStringLiteral("word");
    static inline const QString phrase = QStringLiteral("phrase");
    static inline const QString sentence = QStringLiteral("sentence");
    static inline const QString note = QStringLiteral("note");
    static inline const QString expression = QStringLiteral("expression");

    static constexpr int maxTermLength = 600;
    static constexpr int maxQuestionLength = 300;
    static constexpr int maxNoteLength = 1000;
    static constexpr int maxSavedTranslationLength = 2000;
    static constexpr int maxTranslateInputLength = 5000;

    // "word", "phrase" or "sentence" as given ("article" reads as "sentence"); anything else is none.
    static std::optional<QString> canonical(const std::optional<QString>& kind);
    // The known kind when given, else the kind that the text's word count suggests.
    static QString normalize(const QString& text, const std::optional<QString>& kind);
    // 0 or 1 word: "word"; 2 to 8: "phrase"; 9 or more: "sentence".
    static QString byWordCount(const QString& text);

    TermTypes() = delete;
};

} // namespace vantrop
