// A dashed one-pixel stroke: `DashedStroke { width: 200; height: 1; color: Palette.border }` draws a horizontal line
// through the middle; with `outline` it traces a rounded rectangle along the item's edges instead.
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

class DashedStroke : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color MEMBER m_color NOTIFY changed FINAL)
    Q_PROPERTY(bool outline MEMBER m_outline NOTIFY changed FINAL)
    Q_PROPERTY(qreal radius MEMBER m_radius NOTIFY changed FINAL)
    Q_PROPERTY(qreal dash MEMBER m_dash NOTIFY changed FINAL)
    Q_PROPERTY(qreal gap MEMBER m_gap NOTIFY changed FINAL)
public:
    explicit DashedStroke(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    QColor m_color = Qt::gray;
    bool m_outline = false;
    qreal m_radius = 0;
    qreal m_dash = 3;
    qreal m_gap = 3;
};

} // namespace vantrop
