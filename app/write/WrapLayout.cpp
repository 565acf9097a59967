/*
 * Breaks a list of natural sizes into rows and derives both the total size and the child positions
 * from those breaks, so the two agree when given the same width. The item feeds these functions
 * its visible children's implicit sizes. A change works in two stages: the implicit size is
 * updated at once, and the children are moved only in a later polish. Nothing is measured until
 * the component is complete, and then one full layout runs.
 */
#include "app/write/WrapLayout.h"

#include <algorithm>
#include <limits>

namespace vantrop {

QList<WrapRow> wrapRows(const QList<QSizeF>& sizes, qreal spacing, qreal limit)
{
    QList<WrapRow> rows;
    WrapRow row;
    for (int i = 0; i < sizes.size(); ++i) {
        const QSizeF size = sizes[i];
        // With spacing 10 and limit 100, widths 40, 50 and 30 give 10+40+50=100, which stays, then
        // 10+100+30=140, which breaks. The empty-row test lets an oversized first child in and
        // keeps empty rows out of the result.
        if (!row.items.isEmpty() && spacing + row.width + size.width() > limit) {
            rows.append(row);
            // The new row already counts this child's width; its height starts at zero and is
            // raised below.
            row = WrapRow{{}, size.width(), 0};
        } else {
            row.width = row.items.isEmpty() ? size.width() : row.width + spacing + size.width();
        }
        row.height = std::max(row.height, size.height());
        row.items.append(i);
    }
    if (!row.items.isEmpty())
        rows.append(row);
    return rows;
}

QSizeF wrapSize(const QList<QSizeF>& sizes, qreal spacing, qreal lineSpacing, std::optional<qreal> proposedWidth)
{
    // No sum exceeds infinity, so without a proposed width there is no break.
    const QList<WrapRow> rows =
        wrapRows(sizes, spacing, proposedWidth.value_or(std::numeric_limits<qreal>::infinity()));
    qreal width = 0;
    qreal height = 0;
    for (const WrapRow& row : rows) {
        width = std::max(width, row.width);
        height += row.height;
    }
    // A lone child wider than the proposal makes its row wider too, so a 150 wide child under a
    // proposal of 100 reports 100.
    if (proposedWidth)
        width = std::min(width, *proposedWidth);
    // Line spacing goes between rows only; without the test an empty list would give a negative
    // height.
    if (!rows.isEmpty())
        height += lineSpacing * qreal(rows.size() - 1);
    return {width, height};
}

QList<QPointF> wrapPlaces(const QList<QSizeF>& sizes, qreal spacing, qreal lineSpacing, const QRectF& bounds)
{
    QList<QPointF> places(sizes.size());
    qreal y = bounds.top();
    for (const WrapRow& row : wrapRows(sizes, spacing, bounds.width())) {
        qreal x = bounds.left();
        for (const int i : row.items) {
            // A child 20 high in a row 30 high starts 5 below the top of the row.
            places[i] = QPointF(x, y + (row.height - sizes[i].height()) * 0.5);
            x += sizes[i].width() + spacing;
        }
        y += row.height + lineSpacing;
    }
    return places;
}

WrapLayout::WrapLayout(QQuickItem* parent) : QQuickItem(parent) {}

void WrapLayout::setSpacing(qreal spacing)
{
    if (spacing == m_spacing)
        return;
    m_spacing = spacing;
    Q_EMIT spacingChanged();
    changed();
}

void WrapLayout::setLineSpacing(qreal spacing)
{
    if (spacing == m_lineSpacing)
        return;
    m_lineSpacing = spacing;
    Q_EMIT lineSpacingChanged();
    changed();
}

QList<QQuickItem*> WrapLayout::laidOutChildren() const
{
    QList<QQuickItem*> children;
    // A Repeater is itself a child item, so counting it would add spacing around nothing visible.
    for (QQuickItem* child : childItems()) {
        if (child->isVisible() && !child->inherits("QQuickRepeater"))
            children.append(child);
    }
    return children;
}

void WrapLayout::itemChange(ItemChange change, const ItemChangeData& data)
{
    if (change == ItemChildAddedChange) {
        QQuickItem* child = data.item;
        // Only implicit sizes are watched. relayout() sets the children's actual sizes, so
        // watching those would make the layout trigger itself.
        connect(child, &QQuickItem::implicitWidthChanged, this, &WrapLayout::changed);
        connect(child, &QQuickItem::implicitHeightChanged, this, &WrapLayout::changed);
        connect(child, &QQuickItem::visibleChanged, this, &WrapLayout::changed);
        changed();
    } else if (change == ItemChildRemovedChange) {
        // A child moved to another parent must no longer cause layouts here.
        disconnect(data.item, nullptr, this, nullptr);
        changed();
    } else if (change == ItemVisibleHasChanged) {
        // isVisible() on a child also depends on its ancestors, so showing or hiding this item
        // changes which children count.
        changed();
    }
    QQuickItem::itemChange(change, data);
}

void WrapLayout::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Rows depend on the width alone. Ignoring height also stops measure() from starting another
    // round when it changes the implicit height.
    if (newGeometry.width() != oldGeometry.width())
        changed();
}

void WrapLayout::changed()
{
    // Whoever sized this item reads its height for the new width at once, as a wrapping text's, not after the next
    // polish: a layout or a window measured before a frame would keep the rows of the width before.
    if (isComponentComplete())
        measure(laidOutChildren());
    polish();
}

void WrapLayout::componentComplete()
{
    QQuickItem::componentComplete();
    relayout();
}

void WrapLayout::updatePolish()
{
    relayout();
}

QList<QSizeF> WrapLayout::measure(const QList<QQuickItem*>& children)
{
    QList<QSizeF> sizes;
    sizes.reserve(children.size());
    for (QQuickItem* child : children)
        sizes.append(QSizeF(child->implicitWidth(), child->implicitHeight()));
    setImplicitWidth(wrapSize(sizes, m_spacing, m_lineSpacing, std::nullopt).width());
    // An unset width follows the implicit width, so it must not be fed back as a limit.
    const std::optional<qreal> proposal = widthValid() ? std::optional<qreal>(width()) : std::nullopt;
    setImplicitHeight(wrapSize(sizes, m_spacing, m_lineSpacing, proposal).height());
    return sizes;
}

void WrapLayout::relayout()
{
    const QList<QQuickItem*> children = laidOutChildren();
    const QList<QSizeF> sizes = measure(children);
    const qreal limit = widthValid() ? width() : std::numeric_limits<qreal>::infinity();
    // wrapPlaces() does not read the height of the bounds, so zero will do.
    const QList<QPointF> places = wrapPlaces(sizes, m_spacing, m_lineSpacing, QRectF(0, 0, limit, 0));
    for (qsizetype i = 0; i < children.size(); ++i) {
        children[i]->setPosition(places[i]);
        children[i]->setSize(sizes[i]);
    }
}

} // namespace vantrop
