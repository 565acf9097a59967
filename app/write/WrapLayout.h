// A layout item that sets its children side by side at their natural sizes and starts a new row whenever the
// next child would not fit its width.
#pragma once

#include <QList>
#include <QPointF>
#include <QQuickItem>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vantrop {

struct WrapRow {
    QList<int> items; // positions of the children in this row, in order
    qreal width = 0;  // the children's widths plus the spacing between each two
    qreal height = 0; // the tallest child's height

    bool operator==(const WrapRow&) const = default;
};

// The rows of children of the given natural sizes under a width limit: a row breaks only when the next child
// would make it strictly wider than the limit; a child wider than the limit stands alone on its row.
QList<WrapRow> wrapRows(const QList<QSizeF>& sizes, qreal spacing, qreal limit);
// The size the children take for a proposed width (none: one row holding them all), the width clipped to it.
QSizeF wrapSize(const QList<QSizeF>& sizes, qreal spacing, qreal lineSpacing, std::optional<qreal> proposedWidth);
// The top-left corner of each child in `bounds`, centred vertically within its row.
QList<QPointF> wrapPlaces(const QList<QSizeF>& sizes, qreal spacing, qreal lineSpacing, const QRectF& bounds);

// `WrapLayout { spacing: 6; lineSpacing: 6; width: parent.width; ... }`: the visible children (repeaters left out)
// are placed at their implicit sizes. Without a set width the item is as wide as one row of every child; its
// implicit height is that of the rows at its width, current as soon as the width or a child changes.
class WrapLayout : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged FINAL)
    Q_PROPERTY(qreal lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged FINAL)
public:
    explicit WrapLayout(QQuickItem* parent = nullptr);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);
    qreal lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(qreal spacing);

Q_SIGNALS:
    void spacingChanged();
    void lineSpacingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void updatePolish() override;
    void componentComplete() override;

private:
    QList<QQuickItem*> laidOutChildren() const;
    // Sets the implicit size from the children's; returns their sizes.
    QList<QSizeF> measure(const QList<QQuickItem*>& children);
    // Measures now and places the children on the next polish.
    void changed();
    void relayout();

    qreal m_spacing = 0;
    qreal m_lineSpacing = 0;
};

} // namespace vantrop
