#include "app/ui/CardShadow.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vantrop {

CardShadow::CardShadow(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &CardShadow::changed, this, [this] { update(); });
}

void CardShadow::paint(QPainter* painter)
{
    // Outside the item's own bounds nothing is drawn, so the shadow is painted into the item, which the view
    // sizes to the card plus the blur; rings of falling opacity approximate a Gaussian blur.
    const QRectF card = QRectF(0, 0, width(), height())
                            .adjusted(m_blur / 2, m_blur / 2, -m_blur / 2, -m_blur / 2)
                            .translated(m_offsetX, m_offsetY);
    const int rings = std::max(1, int(std::ceil(m_blur / 2)));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    QColor ring = m_color;
    ring.setAlphaF(float(m_color.alphaF() / rings * 1.6));
    for (int i = rings; i >= 1; --i) {
        const qreal grow = m_blur / 2 * i / rings;
        QPainterPath path;
        path.addRoundedRect(card.adjusted(-grow, -grow, grow, grow), m_radius + grow, m_radius + grow);
        painter->fillPath(path, ring);
    }
}

} // namespace vantrop
