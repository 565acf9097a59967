/*
 * Decodes a value in one pass from left to right, so that the result of one escape is never read
 * as the start of another.
 */
#include "platform/posix/KeyFileEscapes.h"

namespace vantrop::platform {

QString unescapeKeyFileValue(QStringView value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 == value.size()) {
            out.append(value[i]);
            continue;
        }
        // Takes the second character along with the backslash: two backslashes followed by an n
        // give one backslash and an n, not a line break.
        const QChar next = value[++i];
        switch (next.unicode()) {
        case u's':
            out.append(QLatin1Char(' '));
            break;
        case u'n':
            out.append(QLatin1Char('\n'));
            break;
        case u't':
            out.append(QLatin1Char('\t'));
            break;
        case u'r':
            out.append(QLatin1Char('\r'));
            break;
        case u'\\':
            out.append(QLatin1Char('\\'));
            break;
        default: // not an escape: kept as written
            out.append(QLatin1Char('\\'));
            out.append(next);
        }
    }
    return out;
}

} // namespace vantrop::platform
