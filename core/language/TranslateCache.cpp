/*
 * Builds the cache keys: " Hello " and "hello" with the target "de" both become "de|hello".
 */
#include "core/language/TranslateCache.h"

#include "core/foundation/TextHelpers.h"

namespace vantrop {

QString TranslateCache::key(const QString& text, const QString& target)
{
    return target + u'|' + normalize(text);
}

QString TranslateCache::normalize(const QString& text)
{
    return trimmed(text).toLower();
}

} // namespace vantrop
