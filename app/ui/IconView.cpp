/*
 * Paints one named icon, stroked or filled, in a QML item. The setters skip equal values and
 * otherwise store, schedule a repaint and signal. setIcon also resolves the name, so paint needs
 * no lookup. paint passes a centred square to draw, which aligns it to the device pixels and, for
 * a filled icon, has splitSubpaths separate outlines from marks.
 */
#include "app/ui/IconView.h"

#include <QLineF>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace vantrop {

IconView::IconView(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(m_size, m_size);
}

QString IconView::icon() const
{
    return m_name;
}

void IconView::setIcon(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    // An unknown name leaves m_icon empty, so nothing is painted, while icon() still returns the
    // name as it was set.
    m_icon = iconNamed(name);
    if (!m_icon && !name.isEmpty())
        qWarning("IconView: no icon named %s", qPrintable(name));
    update();
    Q_EMIT iconChanged();
}

void IconView::setSize(qreal size)
{
    if (size == m_size)
        return;
    m_size = size;
    setImplicitSize(size, size);
    update();
    Q_EMIT sizeChanged();
}

void IconView::setFilled(bool filled)
{
    if (filled == m_filled)
        return;
    m_filled = filled;
    update();
    Q_EMIT filledChanged();
}

void IconView::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    Q_EMIT colorChanged();
}

void IconView::paint(QPainter* painter)
{
    if (!m_icon)
        return;
    // A size of 16 in an item of 24 by 24 puts the square at (4, 4).
    const QRectF square((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);
    draw(*painter, *m_icon, square, m_color, m_filled);
}

void IconView::draw(QPainter& painter, Icon icon, const QRectF& rect, const QColor& color, bool filled)
{
    // On the pixel grid: the box starts on a whole device pixel, and a stroke of an odd whole number of pixels sits
    // on pixel centres, so that small icons keep sharp lines.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const qreal width = lineWidth(rect.width());
    const qreal devicePixels = width * ratio;
    const bool whole = std::abs(devicePixels - std::round(devicePixels)) < 0.01;
    // Half a device pixel in logical units. A line of 1.5 at ratio 2 covers 3 pixels, which is
    // odd, so the offset is 0.25; a line of 2 at ratio 1 needs none.
    const qreal offset = whole && int(std::round(devicePixels)) % 2 == 1 ? 0.5 / ratio : 0;
    // At ratio 2 an x of 3.3 becomes 7 device pixels, or 3.5, before the offset is added.
    const QPointF origin(std::round(rect.x() * ratio) / ratio + offset, std::round(rect.y() * ratio) / ratio + offset);
    const QPainterPath path = IconShape{icon}.path(QRectF(QPointF(0, 0), rect.size())).translated(origin);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    if (filled) {
        // The closed outlines are filled; the open marks inside them (a check, a plus) are cut out of the fill so
        // that they stay visible.
        const auto [outlines, marks] = splitSubpaths(path);
        painter.fillPath(outlines, color);
        painter.strokePath(outlines, pen);
        for (const QPainterPath& mark : marks) {
            // The point halfway along the mark stands for all of it. Inside the outlines the mark
            // is erased, outside it is drawn in the colour. The mode is set for each mark because
            // the previous one may have left it on Clear.
            const bool inside = outlines.contains(mark.pointAtPercent(0.5));
            painter.setCompositionMode(inside ? QPainter::CompositionMode_Clear : QPainter::CompositionMode_SourceOver);
            painter.strokePath(mark, pen);
        }
    } else {
        painter.strokePath(path, pen);
    }
    painter.restore();
}

std::pair<QPainterPath, QList<QPainterPath>> IconView::splitSubpaths(const QPainterPath& path)
{
    QPainterPath closed;
    QList<QPainterPath> open;
    int start = 0;
    const int count = path.elementCount();
    while (start < count) {
        // A subpath runs to the next move or the end of the path; end is one past its last
        // element.
        int end = start + 1;
        while (end < count && path.elementAt(end).type != QPainterPath::MoveToElement)
            ++end;
        QPainterPath subpath;
        subpath.moveTo(path.elementAt(start));
        for (int i = start + 1; i < end; ++i) {
            const QPainterPath::Element element = path.elementAt(i);
            // QPainterPath stores a cubic as three elements in a row. They are taken together and
            // the index skips the other two, which would otherwise be added as straight lines.
            if (element.type == QPainterPath::CurveToElement && i + 2 < end) {
                subpath.cubicTo(element, path.elementAt(i + 1), path.elementAt(i + 2));
                i += 2;
            } else {
                subpath.lineTo(element);
            }
        }
        const QPointF first = path.elementAt(start);
        const QPointF last = path.elementAt(end - 1);
        // The path has no element for closing, so a subpath counts as closed when its ends meet. A
        // triangle has four elements, the last back at the first; a move with a single line is
        // always open.
        const bool isClosed = end - start > 2 && QLineF(first, last).length() < 1e-6;
        if (isClosed)
            closed.addPath(subpath);
        else
            open.append(subpath);
        start = end;
    }
    return {closed, open};
}

} // namespace vantrop
