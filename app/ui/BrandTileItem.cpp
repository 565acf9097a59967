/*
 * Two painted QML items whose setters ignore an equal value, and otherwise store it, schedule a
 * repaint and then signal. One hands its painting to BrandTile::draw. The other parses its path
 * strings again on each paint and fills them in a fixed order of colours.
 */
#include "app/ui/BrandTileItem.h"

#include "app/ui/BrandMark.h"
#include "app/ui/SVGPath.h"

#include <QPainter>
#include <QTransform>

namespace vantrop {

BrandTileItem::BrandTileItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(m_size, m_size);
}

void BrandTileItem::setSize(qreal size)
{
    if (size == m_size)
        return;
    m_size = size;
    setImplicitSize(size, size);
    update();
    Q_EMIT sizeChanged();
}

void BrandTileItem::paint(QPainter* painter)
{
    // The actual width and height count here, not m_size, which only supplies the implicit size
    // that a layout may override.
    BrandTile::draw(*painter, QRectF(0, 0, width(), height()));
}

GoogleG::GoogleG(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

const QList<QColor>& GoogleG::partColors()
{
    static const QList<QColor> colors{QColor(234, 67, 53), QColor(66, 133, 244), QColor(251, 188, 5),
                                      QColor(52, 168, 83)};
    return colors;
}

void GoogleG::setParts(const QStringList& parts)
{
    if (parts == m_parts)
        return;
    m_parts = parts;
    update();
    Q_EMIT partsChanged();
}

void GoogleG::paint(QPainter* painter)
{
    const qreal scale = std::min(width(), height()) / 48;
    painter->setRenderHint(QPainter::Antialiasing);
    // Parts and colours pair up by index: with two parts only the first two colours are used, and
    // a fifth part is ignored.
    for (qsizetype i = 0; i < m_parts.size() && i < partColors().size(); ++i) {
        const QPainterPath part = QTransform::fromScale(scale, scale).map(parseSVGPath(m_parts.at(i)));
        painter->fillPath(part, partColors().at(i));
    }
}

} // namespace vantrop
