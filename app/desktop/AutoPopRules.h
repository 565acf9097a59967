// The auto pop-up's pure rules: the part of a field that is followed, whether a text is worth a request, the quiet
// list and where the card goes.
#pragma once

#include "platform/atspi/FieldReader.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace vantrop {

namespace AutoPopRules {
inline constexpr qsizetype maxSegment = 600; // UTF-16 units
inline constexpr qsizetype quietCapacity = 20;
inline constexpr int unreadableAfterTicks = 199; // more polls than this without a readable field
inline constexpr qreal belowCaret = 6;
inline constexpr qreal leftOfCaret = 12;
inline constexpr qreal screenMargin = 6;

struct Segment {
    QString text;
    platform::FieldReader::Range range;
    bool operator==(const Segment&) const = default;
};

// The whole text when it is short and has no blank line, else the caret's line (its last maxSegment units);
// std::nullopt when nothing but white space is left.
std::optional<Segment> segment(const QString& text, std::optional<platform::FieldReader::Range> selection);
// At least two white-space separated pieces hold a letter, or the text holds two letters outside the Latin blocks.
bool worthAsking(const QString& text);
// The same words: both split on white space and compared piece by piece.
bool sameWords(const QString& a, const QString& b);
// The card's frame of `size` beside the caret `anchor`, inside `area` (all in global logical coordinates): below
// the caret and a little to the left, above it when there is no room below, kept screenMargin inside the area.
QRectF place(const QRectF& anchor, const QSizeF& size, const QRectF& area);
} // namespace AutoPopRules

// The texts never asked about again, the oldest dropped beyond AutoPopRules::quietCapacity.
class QuietList {
public:
    void add(const QString& text);
    bool contains(const QString& text) const { return m_texts.contains(text); }
    const QStringList& texts() const { return m_texts; }
    void clear() { m_texts.clear(); }

private:
    QStringList m_texts;
};

} // namespace vantrop
