// A pill-shaped card: `Capsule { width: 120; height: 36; color: Palette.card; borderColor: Palette.border }`.
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QRegion>
#include <QSize>
#include <QtQml/qqmlregistration.h>

#include <utility>
#include <vector>

namespace vantrop {

// Fills a capsule the size of the item (its ends half circles of its shorter side) with `color` inside a one-pixel
// border of `borderColor`. Anti-aliased; or, with `pixelExact`, as whole logical pixels, exactly those of pixels(), the
// border on the outermost of them, so that a window cut to pixels() shows no edge blended with what is not drawn.
class Capsule : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color MEMBER m_color NOTIFY changed FINAL)
    Q_PROPERTY(QColor borderColor MEMBER m_borderColor NOTIFY changed FINAL)
    Q_PROPERTY(bool pixelExact MEMBER m_pixelExact NOTIFY changed FINAL)
public:
    explicit Capsule(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    // For each row of a capsule of `size`, the columns [first, second) whose pixel centres lie inside it (empty
    // rows as {0, 0}).
    static std::vector<std::pair<int, int>> rows(QSize size);
    // The pixels of rows() as a region whose top left corner is `origin`.
    static QRegion pixels(QSize size, QPoint origin = {});

Q_SIGNALS:
    void changed();

private:
    QColor m_color = Qt::white;
    QColor m_borderColor = Qt::gray;
    bool m_pixelExact = false;
};

} // namespace vantrop
