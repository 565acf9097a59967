#include "capture/Placement.h"

#include <algorithm>

namespace vantrop {
namespace {

// v clamped into [low, high] where a value past `winner` becomes `winner` first: the lower bound wins when the
// interval is empty (high < low), mirroring "below the lower bound it becomes the lower bound, else at most high".
qreal clampLowWins(qreal v, qreal low, qreal high)
{
    return v < low ? low : std::min(v, std::max(low, high));
}

// The same with the upper bound winning: used for y, whose bottom bound is the one that wins.
qreal clampHighWins(qreal v, qreal low, qreal high)
{
    return v > high ? high : std::max(v, std::min(low, high));
}

} // namespace

QPointF Placement::cardOrigin(const QRectF& anchor, const QSizeF& size, const QRectF& screen, qreal margin)
{
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal m = margin;
    const qreal topBound = screen.top() + m;           // smallest y the card's top may take
    const qreal bottomBound = screen.bottom() - m - h; // largest y the card's top may take

    qreal x = anchor.left();
    qreal y = anchor.top() - m - h; // above
    if (y < topBound) {
        y = anchor.bottom() + m; // below
        if (y + h > screen.bottom() - m) {
            // Beside: bottom edges aligned, kept inside the area with the bottom edge winning.
            y = clampHighWins(anchor.bottom() - h, topBound, bottomBound);
            x = anchor.right() + m;
            if (anchor.right() + m + w > screen.right() - m) {
                x = anchor.left() - w - m;
            }
        }
    }
    x = clampLowWins(x, screen.left() + m, screen.right() - w - m);
    y = clampHighWins(y, topBound, bottomBound);
    return {x, y};
}

QRectF Placement::usableFrame(const QList<std::pair<QRectF, QRectF>>& screens, const QRectF& frame,
                              const QRectF& visibleFrame)
{
    qreal inset = 0;
    for (const auto& [screenFrame, screenVisible] : screens) {
        inset = std::max(inset, screenFrame.bottom() - screenVisible.bottom());
    }
    const qreal lowest = frame.bottom() - inset; // the largest y a panel's bottom may reach
    if (lowest < visibleFrame.bottom()) {
        return QRectF(visibleFrame.left(), visibleFrame.top(), visibleFrame.width(),
                      std::max<qreal>(0, lowest - visibleFrame.top()));
    }
    return visibleFrame;
}

} // namespace vantrop
