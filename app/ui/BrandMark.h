// The product mark and the blue tile it is shown on.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QSize>

namespace vantrop {

// Our mark: a bold V over a dot, two closed shapes of cubic curves in a box 208 wide and 207 high (y down).
namespace BrandMark {

// The path data of the upper and the lower shape.
extern const char* const upperData;
extern const char* const lowerData;

// Both shapes in one path, upper first, in box units; built once.
const QPainterPath& path();

// Fills the mark in `color`, fitted into `rect` and centred (non-zero rule).
void draw(QPainter& painter, const QRectF& rect, const QColor& color = Qt::black);

// The tray icon: the mark alone on a transparent image of `size` device pixels, in one tint.
QImage image(QSize size, const QColor& tint);

} // namespace BrandMark

namespace BrandTile {

// sRGB 28, 95, 245.
inline const QColor fillColor = QColor(28, 95, 245);

// The white mark on a blue rounded square (x 1, y 0, 207 by 207, corner radius 41 in box units), the box scaled
// to `rect`.
void draw(QPainter& painter, const QRectF& rect);

} // namespace BrandTile

} // namespace vantrop
