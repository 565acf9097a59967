/*
 * Decides which part of a field's text is followed, whether it is worth a request and where the
 * card is placed. The functions in AutoPopRules work on their arguments alone and keep no state;
 * QuietList holds a bounded list of texts.
 */
#include "app/desktop/AutoPopRules.h"

#include "core/foundation/TextHelpers.h"
#include "core/language/TextKindClassifier.h"
#include "platform/langid/UnicodeProperties.h"

#include <QStringView>

#include <algorithm>

namespace vantrop {

namespace {

bool holdsLetter(QStringView text)
{
    for (const char32_t c : text.toUcs4())
        if (platform::isAlphabetic(c))
            return true;
    return false;
}

} // namespace

namespace AutoPopRules {

std::optional<Segment> segment(const QString& text, std::optional<platform::FieldReader::Range> selection)
{
    if (text.isEmpty() || !isNotBlank(text))
        return std::nullopt;
    const qsizetype length = text.size();
    if (length <= maxSegment && !text.contains(QLatin1String("\n\n")))
        return Segment{text, {0, length}};
    const qsizetype caret = std::clamp<qsizetype>(selection ? selection->location : length, 0, length);
    // Searching from caret - 1 makes a line break right at the caret end its line: in "ab\n\ncd"
    // caret 2 gives "ab", while caret 3 is on the empty line and gives nothing. Caret 0 is handled
    // apart because lastIndexOf() counts a start of -1 from the end.
    const qsizetype lastBreak = caret == 0 ? -1 : text.lastIndexOf(QLatin1Char('\n'), caret - 1);
    const qsizetype start = lastBreak + 1;
    qsizetype end = text.indexOf(QLatin1Char('\n'), caret);
    if (end < 0)
        end = length;
    if (start >= end)
        return std::nullopt;
    // Keeps the end of a long line, wherever the caret is in it: 1000 units from 0 start at 400.
    qsizetype from = std::max(start, end - maxSegment);
    // Never start in the middle of a surrogate pair.
    if (from > start && text.at(from).isLowSurrogate())
        ++from;
    if (from >= end)
        return std::nullopt;
    const QString part = text.mid(from, end - from);
    if (!isNotBlank(part))
        return std::nullopt;
    return Segment{part, {from, end - from}};
}

bool worthAsking(const QString& text)
{
    int lettered = 0;
    for (const QString& piece : splitWords(text))
        if (holdsLetter(piece) && ++lettered >= 2)
            return true;
    // Text written without spaces is a single piece, so two letters outside Latin are enough.
    int nonLatin = 0;
    for (const char32_t c : text.toUcs4())
        if (!TextKindClassifier::isLatin(c) && platform::isAlphabetic(c) && ++nonLatin >= 2)
            return true;
    return false;
}

bool sameWords(const QString& a, const QString& b)
{
    return splitWords(a) == splitWords(b);
}

QRectF place(const QRectF& anchor, const QSizeF& size, const QRectF& area)
{
    const qreal w = size.width();
    const qreal h = size.height();
    qreal y = anchor.bottom() + belowCaret;
    // With an area down to 1000, a caret from 900 to 920 and a height of 100, 926 + 100 passes
    // 994, so the card moves up to 794.
    if (y + h > area.bottom() - screenMargin)
        y = anchor.top() - belowCaret - h;
    qreal x = anchor.left() - leftOfCaret;
    const qreal left = area.left() + screenMargin;
    const qreal top = area.top() + screenMargin;
    // std::clamp needs its upper bound at or above the lower; std::max ensures it, and a card too
    // large for the area stays at its left or top margin.
    x = std::clamp(x, left, std::max(left, area.right() - w - screenMargin));
    y = std::clamp(y, top, std::max(top, area.bottom() - h - screenMargin));
    return QRectF(x, y, w, h);
}

} // namespace AutoPopRules

void QuietList::add(const QString& text)
{
    // Repeats are not merged, so a text added twice takes two places.
    m_texts.append(text);
    while (m_texts.size() > AutoPopRules::quietCapacity)
        m_texts.removeFirst();
}

} // namespace vantrop
