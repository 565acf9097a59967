/*
 * Names the language of a text, first by the script of its characters and only then with the help
 * of the user's native tag. label() relies on a code it is given, asks guess() when there is none,
 * and turns the result into a display text.
 */
#include "core/language/InputLanguage.h"

#include "core/foundation/L.h"
#include "core/language/TextKindClassifier.h"

#include <algorithm>

namespace vantrop {

namespace {

bool anyIn(const QList<uint>& scalars, uint first, uint last)
{
    return std::any_of(scalars.begin(), scalars.end(), [&](uint s) { return s >= first && s <= last; });
}

} // namespace

QString InputLanguage::guess(QStringView text, const std::optional<QString>& nativeTag,
                             const platform::LanguageRecognizer& recognizer)
{
    const QList<uint> scalars = text.toUcs4();
    // Kana is tested before ideographs because Japanese uses both: one kana among ten ideographs
    // gives "ja", while ideographs alone go on to "zh".
    if (anyIn(scalars, 0x3040, 0x30FF))
        return QStringLiteral("ja");
    if (anyIn(scalars, 0xAC00, 0xD7AF))
        return QStringLiteral("ko");
    if (anyIn(scalars, 0x4E00, 0x9FFF))
        return QStringLiteral("zh");
    if (anyIn(scalars, 0x0400, 0x04FF))
        return QStringLiteral("ru");
    // English text, mixed text and text without letters do not classify as native, so they end as
    // "und".
    if (nativeTag && !nativeTag->isEmpty() &&
        TextKindClassifier::classify(text, *nativeTag, recognizer) == TextKind::native)
        return nativeTag->left(2).toLower();
    return QStringLiteral("und");
}

QString InputLanguage::label(const std::optional<QString>& code, QStringView text,
                             const std::optional<QString>& nativeTag, const platform::LanguageRecognizer& recognizer)
{
    QString c = code ? code->left(2).toLower() : QString();
    // "un" is what "und" becomes after left(2), so an undetermined code gets a second try from the
    // text itself.
    if (c.isEmpty() || c == u"un")
        c = guess(text, nativeTag, recognizer);
    const QString key = QStringLiteral("lang.input.") + c;
    return L::text(key, {}, L::Fallback{L::text(QStringLiteral("lang.input.other"))});
}

} // namespace vantrop
