#include "app/ask/DashedStroke.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace vantrop {

DashedStroke::DashedStroke(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    connect(this, &DashedStroke::changed, this, [this] { update(); });
    setAntialiasing(true);
}

void DashedStroke::paint(QPainter* painter)
{
    constexpr qreal lineWidth = 1;
    QPen pen(m_color, lineWidth);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    // Qt's pattern is in units of the line width.
    pen.setDashPattern({std::max<qreal>(m_dash, 0.1) / lineWidth, std::max<qreal>(m_gap, 0.1) / lineWidth});
    pen.setDashOffset(0);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    if (m_outline) {
        painter->setRenderHint(QPainter::Antialiasing);
        // The stroke lies inside the item: its centre half a line in from every edge.
        const QRectF box =
            QRectF(0, 0, width(), height()).adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
        const qreal r = std::clamp<qreal>(m_radius - lineWidth / 2, 0, std::min(box.width(), box.height()) / 2);
        painter->drawRoundedRect(box, r, r);
    } else {
        const qreal y = height() / 2;
        painter->drawLine(QPointF(0, y), QPointF(width(), y));
    }
}

} // namespace vantrop
