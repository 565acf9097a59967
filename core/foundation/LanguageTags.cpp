/*
 * Maps free-form language tags onto the ten canonical ones. normalize() cleans a tag, then decides
 * by its first subtag, looking at later subtags for Chinese alone; the two list functions run it
 * over the entries in order and stop at the first hit.
 */
#include "core/foundation/LanguageTags.h"

#include "core/foundation/TextHelpers.h"

namespace vantrop::LanguageTags {

namespace {
constexpr qsizetype maxTagLength = 35;
}

const QStringList& supported()
{
    static const QStringList tags{
        QStringLiteral("zh-CN"), QStringLiteral("zh-TW"), QStringLiteral("ja"), QStringLiteral("es"),
        QStringLiteral("pt-BR"), QStringLiteral("ms"),    QStringLiteral("id"), QStringLiteral("ko"),
        QStringLiteral("vi"),    QStringLiteral("en"),
    };
    return tags;
}

std::optional<QString> normalize(const std::optional<QString>& tag)
{
    if (!tag || !isNotBlank(*tag) || tag->size() > maxTagLength)
        return std::nullopt;
    // Underscores and case are evened out first, so "PT_br" and "pt-BR" compare alike; the tests
    // below rely on lower case.
    const QString cleaned = trimmed(*tag).replace(QLatin1Char('_'), QLatin1Char('-')).toLower();
    const QStringList parts = cleaned.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;

    const QString& first = parts.first();
    if (first == u"zh") {
        // Script outranks region: "zh-Hans-HK" gives "zh-CN", although "zh-HK" gives "zh-TW".
        if (parts.contains(QStringLiteral("hans")))
            return QStringLiteral("zh-CN");
        if (parts.contains(QStringLiteral("hant")))
            return QStringLiteral("zh-TW");
        for (qsizetype i = 1; i < parts.size(); ++i) {
            if (parts[i] == u"tw" || parts[i] == u"hk" || parts[i] == u"mo")
                return QStringLiteral("zh-TW");
        }
        return QStringLiteral("zh-CN");
    }
    if (first == u"pt")
        return QStringLiteral("pt-BR");
    if (first == u"in")
        return QStringLiteral("id");
    // Regions are dropped here, so "en-GB" gives "en".
    for (const char* simple : {"ja", "es", "ms", "id", "ko", "vi", "en"}) {
        if (first == QLatin1StringView(simple))
            return first;
    }
    return std::nullopt;
}

std::optional<QString> firstSupported(const QStringList& tags)
{
    // For "fr-FR" followed by "zh-Hant" the result is "zh-TW": "fr-FR" normalises to none and is
    // passed over.
    for (const QString& tag : tags) {
        if (std::optional<QString> canonical = normalize(tag))
            return canonical;
    }
    return std::nullopt;
}

QString firstSupportedOrEnglish(const QStringList& tags)
{
    return firstSupported(tags).value_or(QStringLiteral("en"));
}

} // namespace vantrop::LanguageTags
