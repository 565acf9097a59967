/*
 * Parses two strings of path data into one cached path and paints it either alone in a tint or in
 * white over a rounded tile. Both ways go through path(), so the parsing happens on its first call
 * and later calls share the result. BrandMark::draw fits the path's own bounding box and keeps its
 * proportions. BrandTile::draw maps the fixed box instead, so the mark keeps its margins inside
 * the tile.
 */
#include "app/ui/BrandMark.h"

#include "app/ui/SVGPath.h"

namespace vantrop {

namespace BrandMark {

const char* const upperData =
    "M46 46 C46 34, 78 34, 78 46 C86.67 68, 95.33 90, 104 112 C112.67 90, 121.33 68, 130 46 C130 34, 162 34, 162 46 "
    "C148.33 76, 134.67 106, 121 136 C114 150, 94 150, 87 136 C73.33 106, 59.67 76, 46 46 Z";
const char* const lowerData = "M104 155 C111.18 155, 117 160.82, 117 168 C117 175.18, 111.18 181, 104 181 C96.82 181, "
                              "91 175.18, 91 168 C91 160.82, 96.82 155, 104 155 Z";

const QPainterPath& path()
{
    static const QPainterPath built = [] {
        QPainterPath p;
        p.setFillRule(Qt::WindingFill);
        p.addPath(parseSVGPath(QString::fromLatin1(upperData)));
        p.addPath(parseSVGPath(QString::fromLatin1(lowerData)));
        return p;
    }();
    return built;
}

void draw(QPainter& painter, const QRectF& rect, const QColor& color)
{
    const QRectF box = path().boundingRect();
    // An empty path would make the divisions below divide by zero.
    if (box.isEmpty())
        return;
    // The smaller ratio keeps the whole mark inside. The path spans about 116 by 144 units, so a
    // 24 by 24 rectangle gives min(0.207, 0.167) = 0.167, and 2.3 units stay free on the left and
    // right.
    const qreal scale = std::min(rect.width() / box.width(), rect.height() / box.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.x() + (rect.width() - box.width() * scale) / 2,
                      rect.y() + (rect.height() - box.height() * scale) / 2);
    painter.scale(scale, scale);
    // The transform set last acts first: the box's corner moves to the origin, then it is scaled,
    // then placed in the rectangle.
    painter.translate(-box.x(), -box.y());
    painter.fillPath(path(), color);
    painter.restore();
}

QImage image(QSize size, const QColor& tint)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before blending onto it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter, QRectF(QPointF(0, 0), QSizeF(size)), tint);
    return image;
}

} // namespace BrandMark

namespace BrandTile {

void draw(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    painter.scale(rect.width() / 208, rect.height() / 207);
    QPainterPath tile;
    tile.setFillRule(Qt::WindingFill);
    tile.addRoundedRect(QRectF(1, 0, 207, 207), 41, 41);
    painter.fillPath(tile, fillColor);
    painter.fillPath(BrandMark::path(), Qt::white);
    painter.restore();
}

} // namespace BrandTile

} // namespace vantrop
