/*
 * Limits and type names for terms are pinned, together with the rules that give a text its type. A
 * kind that canonical accepts decides the type, with article folded into sentence. Otherwise the
 * words are counted: none or one gives word, two to eight give phrase, and more give sentence.
 */
#include "core/language/TermTypes.h"

#include <gtest/gtest.h>

using vantrop::TermTypes;

TEST(TermTypes, Limits)
{
    // The limits are written as literals, so changing a constant fails here until the test is
    // changed too.
    EXPECT_EQ(TermTypes::maxTermLength, 600);
    EXPECT_EQ(TermTypes::maxQuestionLength, 300);
    EXPECT_EQ(TermTypes::maxNoteLength, 1000);
    EXPECT_EQ(TermTypes::maxSavedTranslationLength, 2000);
    EXPECT_EQ(TermTypes::maxTranslateInputLength, 5000);
    EXPECT_EQ(TermTypes::note, "note");
    EXPECT_EQ(TermTypes::expression, "expression");
}

TEST(TermTypes, Canonical)
{
    struct Case {
        std::optional<QString> kind;
        std::optional<QString> expected;
    };
    // Matching is exact, so capitals or a leading blank make a kind unknown. The names note and
    // expression are constants of the class but not canonical kinds.
    for (const Case& c : std::initializer_list<Case>{{std::nullopt, std::nullopt},
                                                     {"word", "word"},
                                                     {"phrase", "phrase"},
                                                     {"sentence", "sentence"},
                                                     {"article", "sentence"},
                                                     {"Word", std::nullopt},
                                                     {"ARTICLE", std::nullopt},
                                                     {"note", std::nullopt},
                                                     {"expression", std::nullopt},
                                                     {"", std::nullopt},
                                                     {" word", std::nullopt}}) {
        EXPECT_EQ(TermTypes::canonical(c.kind), c.expected) << c.kind.value_or("(none)").toStdString();
    }
}

TEST(TermTypes, NormalizeByKindOrWordCount)
{
    struct Case {
        const char* text;
        std::optional<QString> kind;
        const char* expected;
    };
    // A known kind beats the count: nine words marked word stay a word. Unknown kinds such as note
    // or Sentence are ignored, so take off becomes a phrase by its two words. Unicode spaces and
    // the line separator divide words, but punctuation does not.
    for (const Case& c : std::initializer_list<Case>{
             {"", std::nullopt, "word"},
             {"   ", std::nullopt, "word"},
             {"take", std::nullopt, "word"},
             {"take off", std::nullopt, "phrase"},
             {"one two three four five six seven eight", std::nullopt, "phrase"},
             {"one two three four five six seven eight nine", std::nullopt, "sentence"},
             {"one two three four five six seven eight nine", "word", "word"},
             {"take off", "article", "sentence"},
             {"take off", "note", "phrase"},
             {"take off", "Sentence", "phrase"},
             {"a\u00A0b\u3000c\u2028d", std::nullopt, "phrase"},
             {"well-known,punctuation;does.not/split", std::nullopt, "word"},
             {"  leading and trailing  ", std::nullopt, "phrase"},
         }) {
        EXPECT_EQ(TermTypes::normalize(QString::fromUtf8(c.text), c.kind), QLatin1String(c.expected)) << c.text;
    }
    // Eleven words are counted here directly, with no kind involved.
    EXPECT_EQ(TermTypes::byWordCount(QStringLiteral("a b c d e f g h i j k")), "sentence");
}
