// A soft shadow under a rounded card: `CardShadow { anchors.fill: card; radius: 18; color: Palette.shadowColor }`.
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

// Draws the shadow of a rounded rectangle the size of the item, offset by (offsetX, offsetY) and blurred over
// `blur` pixels; the item's parent should leave room for it.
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
    qreal m_radius = 0;
    qreal m_blur = 24;
    qreal m_offsetX = 0;
    qreal m_offsetY = 8;
    QColor m_color = QColor(0, 0, 0, 40);
};

} // namespace vantrop
