/*
 * Judges whether a text is in the user's own language. looksNative() first weighs the letters by
 * script, which needs no recogniser. It turns to the classifier only when the script leaves the
 * question open, a native tag is known and at least two words hold letters.
 */
#include "core/language/NativeText.h"

#include "core/foundation/TextHelpers.h"
#include "core/language/TextKindClassifier.h"
#include "platform/langid/UnicodeProperties.h"

#include <QTextBoundaryFinder>

namespace vantrop {

bool NativeText::looksNative(QStringView text, const std::optional<QString>& nativeTag,
                             const platform::LanguageRecognizer& recognizer)
{
    if (isMostlyNonLatin(text))
        return true;
    // One Latin word is weak evidence: "pain" is both French and English, so it is left as not
    // native.
    if (nativeTag && letterWordCount(text) > 1)
        return TextKindClassifier::classify(text, *nativeTag, recognizer) == TextKind::native;
    return false;
}

bool NativeText::isMostlyNonLatin(QStringView text)
{
    qsizetype letters = 0;
    qsizetype latin = 0;
    for (const char32_t scalar : text.toUcs4()) {
        if (!platform::isAlphabetic(scalar))
            continue;
        ++letters;
        if (TextKindClassifier::isLatin(scalar))
            ++latin;
    }
    // The comparison is strict, so an even split is not enough: 2 Latin letters of 4 give 4 < 4,
    // which is false.
    return letters > 0 && 2 * latin < letters;
}

int NativeText::letterWordCount(QStringView text)
{
    // Characters are grapheme clusters, judged by their first scalar.
    int count = 0;
    bool inWord = false;
    bool hasLetter = false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype start = 0;
    // toNextBoundary() gives -1 past the end, which stops the loop.
    for (qsizetype end = finder.toNextBoundary(); end > 0; start = end, end = finder.toNextBoundary()) {
        char32_t first = text[start].unicode();
        if (text[start].isHighSurrogate() && start + 1 < end && text[start + 1].isLowSurrogate())
            first = QChar::surrogateToUcs4(text[start], text[start + 1]);
        if (isWhitespace(first)) {
            // White space closes a piece, which counts only if a letter was seen: "call 42 me"
            // gives 2.
            count += inWord && hasLetter ? 1 : 0;
            inWord = hasLetter = false;
            continue;
        }
        inWord = true;
        hasLetter = hasLetter || platform::isAlphabetic(first);
    }
    // The last piece has no white space after it to close it, so it is counted here.
    return count + (inWord && hasLetter ? 1 : 0);
}

} // namespace vantrop
