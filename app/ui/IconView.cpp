#include "app/ui/IconView.h"

#include <QPainter>
#include <QPen>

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
    const QRectF square((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);
    draw(*painter, *m_icon, square, m_color, m_filled);
}

void IconView::draw(QPainter& painter, Icon icon, const QRectF& rect, const QColor& color, bool filled)
{
    const QPainterPath path = IconShape{icon}.path(QRectF(QPointF(0, 0), rect.size())).translated(rect.topLeft());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (filled)
        painter.fillPath(path, color);
    QPen pen(color, lineWidth(rect.width()), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter.strokePath(path, pen);
    painter.restore();
}

} // namespace vantrop
