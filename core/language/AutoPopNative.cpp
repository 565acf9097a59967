#include "core/language/AutoPopNative.h"

namespace vantrop {
namespace {

// The first non-empty "-"-separated part, or an empty view when there is none.
QStringView firstPart(QStringView tag)
{
    for (const QStringView part : tag.tokenize(u'-', Qt::SkipEmptyParts))
        return part;
    return {};
}

bool startsWithEnglish(QStringView tag)
{
    const QStringView part = firstPart(tag);
    return !part.isEmpty() && part.compare(u"en", Qt::CaseInsensitive) == 0;
}

} // namespace

bool AutoPopNative::isEnglishTag(QStringView tag)
{
    return tag.isEmpty() || startsWithEnglish(tag);
}

QString AutoPopNative::effectiveLanguage(const QString& storedNativeLanguage, const QString& interfaceLanguage,
                                         const QStringList& preferredLanguages)
{
    if (!isEnglishTag(storedNativeLanguage))
        return storedNativeLanguage;
    if (!isEnglishTag(interfaceLanguage))
        return interfaceLanguage;
    if (preferredLanguages.isEmpty())
        return QStringLiteral("en");
    for (const QString& tag : preferredLanguages) {
        if (!tag.isEmpty() && !startsWithEnglish(tag))
            return tag;
    }
    return preferredLanguages.first();
}

} // namespace vantrop
