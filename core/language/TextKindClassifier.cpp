/*
 * Sorts a text into native, mixed or English in two stages. The letters are first counted by
 * script, and a single non-Latin letter is enough to settle the kind there. All-Latin text reaches
 * the recogniser only if the native language is in latinScriptLanguages(); otherwise it is
 * English. The recogniser's probability for English is then held against the two thresholds.
 */
#include "core/language/TextKindClassifier.h"

#include "platform/langid/UnicodeProperties.h"

#include <QStringList>

namespace vantrop {

std::optional<TextKind> TextKindClassifier::classify(QStringView text, QStringView nativeTag,
                                                     const platform::LanguageRecognizer& recognizer)
{
    qsizetype latin = 0;
    qsizetype other = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t scalar = text[i].unicode();
        // A surrogate pair is one letter, so its low half is skipped after the two are joined.
        if (QChar::isHighSurrogate(scalar) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        // This must come before isLatin(), which accepts everything up to 0x024F and would count
        // digits, blanks and ASCII punctuation as Latin.
        if (!platform::isAlphabetic(scalar))
            continue;
        if (isLatin(scalar))
            ++latin;
        else
            ++other;
    }
    if (latin + other == 0)
        return std::nullopt;
    // One Latin word inside a Cyrillic sentence already makes it mixed; there is no threshold
    // here.
    if (other > 0)
        return latin > 0 ? TextKind::mixed : TextKind::native;

    // The primary language subtag: "pt" of "pt-BR"; Filipino ("fil") is written and recognised as Tagalog.
    qsizetype end = 0;
    while (end < nativeTag.size() && nativeTag[end] != u'-' && nativeTag[end] != u'_')
        ++end;
    QString code = nativeTag.first(end).toString().toLower();
    if (code == QLatin1String("fil"))
        code = QStringLiteral("tl");
    // With a native tag such as "ja", Latin letters cannot be native text. The tag "en" is not in
    // the set either and takes this way out.
    if (!latinScriptLanguages().contains(code))
        return TextKind::english;

    const QString english = QStringLiteral("en");
    // Just two candidates are offered: for the native code "nn" they are "nb" and "en".
    const QList<platform::LanguageHypothesis> hypotheses =
        recognizer.hypotheses(text, {recognizerCode(code), english}, 2);
    for (const platform::LanguageHypothesis& h : hypotheses) {
        if (h.language != english)
            continue;
        // Both bounds are inclusive: 0.85 is English, 0.15 is native and 0.5 is mixed.
        if (h.probability >= englishAtLeast)
            return TextKind::english;
        return h.probability <= nativeAtMost ? TextKind::native : TextKind::mixed;
    }
    // Reached when the recogniser returned no entry for English, an empty list included.
    return TextKind::native;
}

const QSet<QString>& TextKindClassifier::latinScriptLanguages()
{
    // Built once, on the first call, so the returned reference stays valid. It holds "tl" and not
    // "fil", which classify() rewrites before the lookup.
    static const QSet<QString> codes = [] {
        QSet<QString> set;
        for (const char* code : {"es", "pt", "fr", "de", "it", "nl", "id", "ms", "vi", "tr", "pl",
                                 "sv", "da", "nb", "no", "fi", "cs", "ro", "hu", "tl", "sw", "nn"})
            set.insert(QString::fromLatin1(code));
        return set;
    }();
    return codes;
}

QString TextKindClassifier::recognizerCode(const QString& code)
{
    if (code == QLatin1String("ms"))
        return QStringLiteral("id");
    if (code == QLatin1String("no") || code == QLatin1String("nn"))
        return QStringLiteral("nb");
    return code;
}

} // namespace vantrop
