// A soft shadow under a rounded card: `CardShadow { anchors.fill: card; radius: 18; color: Palette.shadow.color }`.
#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

// Draws the shadow of a rounded rectangle (corner `radius`) inset by blur / 2 from the item's bounds and offset by
// (offsetX, offsetY), blurred with a Gaussian over blur / 2 pixels (standard deviation blur / 6, so it ends within
// them), in `color` at its own alpha where the rectangle is fully in shadow. The item's parent leaves room for it.
class CardShadow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius MEMBER m_radius NOTIFY changed FINAL)
    Q_PROPERTY(qreal blur MEMBER m_blur NOTIFY changed FINAL)
    Q_PROPERTY(qreal offsetX MEMBER m_offsetX NOTIFY changed FINAL)
    Q_PROPERTY(qreal offsetY MEMBER m_offsetY NOTIFY changed FINAL)
    Q_PROPERTY(QColor color MEMBER m_color NOTIFY changed FINAL)
public:
    explicit CardShadow(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    // The shadow at `pixels` device pixels (the item's size times `scale`).
    QImage render(QSize pixels, qreal scale) const;

    qreal m_radius = 0;
    qreal m_blur = 24;
    qreal m_offsetX = 0;
    qreal m_offsetY = 8;
    QColor m_color = QColor(0, 0, 0, 40);
    QImage m_image; // the last rendering, until a property or the size changes
};

} // namespace vantrop
