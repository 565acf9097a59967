#include "core/foundation/ClientInfo.h"

namespace vantrop {

QString ClientInfo::clientString() const
{
    return QLatin1String(name) + QLatin1Char('/') + version + QLatin1String(" (linux; ") +
           QLatin1String(isRelease ? "release" : "test") + QLatin1Char(')');
}

} // namespace vantrop
