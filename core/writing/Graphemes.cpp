/*
 * Cuts a text after a number of grapheme clusters by stepping a boundary finder from one cluster
 * end to the next.
 */
#include "core/writing/Graphemes.h"

#include <QTextBoundaryFinder>

namespace vantrop {

QString firstGraphemes(QStringView text, qsizetype count)
{
    if (count <= 0)
        return {};
    if (text.size() <= count) // a cluster holds at least one unit
        return text.toString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), int(text.size()));
    qsizetype seen = 0;
    qsizetype position = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        // A negative boundary means the text ended before the count was reached.
        if (next < 0)
            return text.toString();
        position = next;
        ++seen;
    }
    return text.first(position).toString();
}

} // namespace vantrop
