// A wrapping row layout for QML: `FlowLayout { spacing: 6; Chip {} Chip {} }`.
#pragma once

#include <QList>
#include <QPointF>
#include <QQuickItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

// Places its visible children at their implicit sizes left to right, starting a new row when the next one would
// cross the wrap width; the children of a row are aligned at their tops. The wrap width is the item's width when it
// has been given one, else 400. Its implicit size is the arrangement's size: the widest row's exact right edge and
// the bottom of the last row, never the wrap width.
class FlowLayout : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged FINAL)
public:
    explicit FlowLayout(QQuickItem* parent = nullptr);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);

    // The wrap width used when none is given.
    static constexpr qreal defaultWidth = 400;

    struct Arrangement {
        QList<QPointF> origins; // one per size, in order
        QSizeF size;
    };
    // One pass in order: a size that does not fit after others on its row starts the next row, `spacing` below the
    // tallest of the row above; the first of a row never moves down, so one wider than `width` overflows alone.
    static Arrangement arrange(const QList<QSizeF>& sizes, qreal width, qreal spacing);

Q_SIGNALS:
    void spacingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void updatePolish() override;

private:
    QList<QQuickItem*> placedChildren() const;
    void watch(QQuickItem* child);

    qreal m_spacing = 0;
};

} // namespace vantrop
