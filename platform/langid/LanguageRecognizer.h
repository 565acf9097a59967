#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace vantrop::platform {

// One candidate language of a text and its probability.
struct LanguageHypothesis {
    QString language;         // lower-case code, e.g. "en", "nb"
    double probability = 0.0; // 0 to 1; the hypotheses of one text add up to 1

    bool operator==(const LanguageHypothesis&) const = default;
};

// Recognises the language of a text among the constraint languages of each call.
class LanguageRecognizer {
public:
    virtual ~LanguageRecognizer() = default;

    // At most `maximum` hypotheses, most probable first, among the constraint languages the recogniser knows
    // (unknown codes are ignored). A text without letters, or no known constraint, gives none.
    virtual QList<LanguageHypothesis> hypotheses(QStringView text, const QStringList& constraints,
                                                 int maximum) const = 0;
};

// The recogniser over the built-in character n-gram profiles and word lists. Deterministic and safe to call from any
// thread; the profiles are loaded once, on first use. Text in one language gives that language a probability near 1,
// also with a few names or loanwords of another; a text that switches between languages in runs of words gets each
// language's share of its letters, so half English and half Spanish gives English about one half.
const LanguageRecognizer& ngramLanguageRecognizer();

} // namespace vantrop::platform
