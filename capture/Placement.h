// Where a floating card goes beside the text it belongs to, and the part of a screen panels may use.
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <utility>

namespace vantrop {

// Qt's global logical coordinates: origin at the top left, y growing down. "Above" the anchor means a smaller y.
class Placement {
public:
    Placement() = delete;

    // The card's top-left corner. Above the anchor (left edges aligned, `margin` between them); below it when the
    // card would reach above the area's top margin; beside it (right, else left; bottom edges aligned) when it would
    // then reach below the bottom margin. Finally clamped into the area less the margin; when the card does not fit,
    // the left and the bottom edges win. Every side choice is strict: a card exactly touching a margin stays.
    static QPointF cardOrigin(const QRectF& anchor, const QSizeF& size, const QRectF& screen, qreal margin);

    // The rectangle panels may use on one screen: its available geometry, with its bottom raised to clear the
    // largest bottom inset (a bottom panel) of any screen, so a panel hidden here but shown elsewhere is respected.
    // `screens` holds every screen's (geometry, available geometry).
    static QRectF usableFrame(const QList<std::pair<QRectF, QRectF>>& screens, const QRectF& frame,
                              const QRectF& visibleFrame);
};

} // namespace vantrop
