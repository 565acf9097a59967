/*
 * Arranges child items in wrapping rows during the polish step. Changes to the spacing, the
 * children or the width only request a polish, so several of them before the next frame cost one
 * pass. updatePolish() then collects the children's implicit sizes, has arrange() compute the
 * positions from them, and applies the result to the children and to its own implicit size.
 */
#include "app/settings/FlowLayout.h"

#include <algorithm>

namespace vantrop {

FlowLayout::FlowLayout(QQuickItem* parent) : QQuickItem(parent) {}

void FlowLayout::setSpacing(qreal spacing)
{
    if (spacing == m_spacing)
        return;
    m_spacing = spacing;
    polish();
    Q_EMIT spacingChanged();
}

FlowLayout::Arrangement FlowLayout::arrange(const QList<QSizeF>& sizes, qreal width, qreal spacing)
{
    Arrangement result;
    qreal x = 0;
    qreal y = 0;
    qreal rowHeight = 0;
    qreal right = 0;
    for (const QSizeF& size : sizes) {
        // With width 100 and spacing 6, a 60x20 size leaves x at 66; a 40x20 one would end at 106,
        // so it moves to (0, 26) and the total is 60x46.
        if (x > 0 && x + size.width() > width) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        result.origins.append(QPointF(x, y));
        x += size.width() + spacing;
        // x already includes the gap after this size, which must not count towards the right edge.
        right = std::max(right, x - spacing);
        rowHeight = std::max(rowHeight, size.height());
    }
    result.size = sizes.isEmpty() ? QSizeF(0, 0) : QSizeF(right, y + rowHeight);
    return result;
}

QList<QQuickItem*> FlowLayout::placedChildren() const
{
    QList<QQuickItem*> placed;
    for (QQuickItem* child : childItems()) {
        // A Repeater or an empty helper item has no size of its own and takes no place in a row.
        if (child->isVisible() && (child->implicitWidth() > 0 || child->implicitHeight() > 0))
            placed.append(child);
    }
    return placed;
}

void FlowLayout::watch(QQuickItem* child)
{
    // Only implicit sizes are watched: updatePolish() sets the actual ones itself and would
    // otherwise trigger itself.
    connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
}

void FlowLayout::itemChange(ItemChange change, const ItemChangeData& data)
{
    if (change == ItemChildAddedChange) {
        watch(data.item);
        polish();
    } else if (change == ItemChildRemovedChange) {
        // A removed child may live on under another parent; its changes must no longer polish this
        // item.
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void FlowLayout::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void FlowLayout::updatePolish()
{
    const QList<QQuickItem*> children = placedChildren();
    QList<QSizeF> sizes;
    sizes.reserve(children.size());
    for (QQuickItem* child : children)
        sizes.append(QSizeF(child->implicitWidth(), child->implicitHeight()));
    // Without an explicit width, width() follows the implicit width set below, and wrapping at it
    // would feed the layout its own result.
    const Arrangement arrangement = arrange(sizes, widthValid() ? width() : defaultWidth, m_spacing);
    for (qsizetype i = 0; i < children.size(); ++i) {
        children[i]->setPosition(arrangement.origins[i]);
        children[i]->setSize(sizes[i]);
    }
    setImplicitSize(arrangement.size.width(), arrangement.size.height());
}

} // namespace vantrop
