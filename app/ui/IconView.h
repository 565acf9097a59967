// A line icon drawn as a QML item: `IconView { icon: "copy"; size: 16; color: Palette.accent }`.
#pragma once

#include "app/ui/Icon.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <utility>

namespace vantrop {

// Strokes the icon (two units of the 24-unit grid wide, round caps and joins) in `color`, in a `size` by `size`
// square centred in the item and aligned to the pixel grid. When `filled`, its closed outlines are filled and the
// marks inside them (a bookmark's check or plus) cut out of the fill. Hidden from accessibility.
class IconView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString icon READ icon WRITE setIcon NOTIFY iconChanged FINAL)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged FINAL)
    Q_PROPERTY(bool filled READ filled WRITE setFilled NOTIFY filledChanged FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged FINAL)
public:
    explicit IconView(QQuickItem* parent = nullptr);

    QString icon() const;
    void setIcon(const QString& name);
    qreal size() const { return m_size; }
    void setSize(qreal size);
    bool filled() const { return m_filled; }
    void setFilled(bool filled);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

    // The stroke width of an icon drawn at `size`.
    static qreal lineWidth(qreal size) { return size * 2 / 24; }
    // Draws the icon into the square `rect` with the rules above.
    static void draw(QPainter& painter, Icon icon, const QRectF& rect, const QColor& color, bool filled);
    // The closed subpaths (outlines) of a path, and its open ones (marks) each on its own.
    static std::pair<QPainterPath, QList<QPainterPath>> splitSubpaths(const QPainterPath& path);

Q_SIGNALS:
    void iconChanged();
    void sizeChanged();
    void filledChanged();
    void colorChanged();

private:
    std::optional<Icon> m_icon;
    QString m_name;
    qreal m_size = 16;
    bool m_filled = false;
    QColor m_color = Qt::black;
};

} // namespace vantrop
