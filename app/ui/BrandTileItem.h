// QML items of the brand: `BrandTile { size: 28 }` and `GoogleG {}`.
#pragma once

#include <QColor>
#include <QList>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

// The logo tile at `size` by `size`; hidden from accessibility.
class BrandTileItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(BrandTile)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged FINAL)
public:
    explicit BrandTileItem(QQuickItem* parent = nullptr);

    qreal size() const { return m_size; }
    void setSize(qreal size);
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void sizeChanged();

private:
    qreal m_size = 28;
};

// The four-colour G of the Google button: four closed parts in a 48-unit box, scaled by min(width, height) / 48
// from the top-left corner. The parts' path data are Google's artwork, which the application does not carry; until
// `parts` are supplied (from Google's sign-in branding resources) the item draws nothing.
class GoogleG : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList parts READ parts WRITE setParts NOTIFY partsChanged FINAL)
public:
    explicit GoogleG(QQuickItem* parent = nullptr);

    // The colours of the upper, right, left and lower parts, in drawing order.
    static const QList<QColor>& partColors();

    QStringList parts() const { return m_parts; }
    void setParts(const QStringList& parts);
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void partsChanged();

private:
    QStringList m_parts;
};

} // namespace vantrop
