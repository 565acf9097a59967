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

// Whether the tag names a language: a primary subtag before its first "-" ("" and "-DE" do not).
bool hasPrimarySubtag(QStringView tag)
{
    return !tag.isEmpty() && tag.front() != u'-';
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
    // Entries without a language ("", "-") are skipped; when none is left, the (English) interface language.
    const QString* firstEnglish = nullptr;
    for (const QString& tag : preferredLanguages) {
        if (!hasPrimarySubtag(tag))
            continue;
        if (!startsWithEnglish(tag))
            return tag;
        if (!firstEnglish)
            firstEnglish = &tag;
    }
    if (firstEnglish)
        return *firstEnglish;
    return hasPrimarySubtag(interfaceLanguage) ? interfaceLanguage : QStringLiteral("en");
}

} // namespace vantrop
