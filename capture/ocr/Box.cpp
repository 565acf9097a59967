/*
 * Builds, tests and prints boxes kept as an origin and a size, with the far edges derived through
 * maxX() and maxY().
 */
#include "capture/ocr/Box.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace vantrop {

Box Box::fromPoints(QPointF from, QPointF to)
{
    return {std::min(from.x(), to.x()), std::min(from.y(), to.y()), std::abs(to.x() - from.x()),
            std::abs(to.y() - from.y())};
}

Box Box::unionOf(std::span<const Box> boxes)
{
    // Without this exit the infinite starting values below would reach the result.
    if (boxes.empty()) {
        return zero();
    }
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    for (const Box& b : boxes) {
        minX = std::min(minX, b.x);
        minY = std::min(minY, b.y);
        maxX = std::max(maxX, b.maxX());
        maxY = std::max(maxY, b.maxY());
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

bool Box::contains(QPointF point) const
{
    return x <= point.x() && point.x() <= maxX() && y <= point.y() && point.y() <= maxY();
}

bool Box::contains(const Box& other) const
{
    return x <= other.x && other.maxX() <= maxX() && y <= other.y && other.maxY() <= maxY();
}

Box Box::expanded(double distance) const
{
    // The size grows by twice the distance because both sides move: Box(10, 10, 20, 5) expanded by
    // 2 is Box(8, 8, 24, 9).
    return {x - distance, y - distance, width + 2 * distance, height + 2 * distance};
}

QString Box::description() const
{
    return QStringLiteral("Box(%1, %2, %3, %4)")
        .arg(shortestDecimal(x), shortestDecimal(y), shortestDecimal(width), shortestDecimal(height));
}

QString shortestDecimal(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating NUL, so the length comes from its end pointer.
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // 10 is written as "10" and becomes "10.0"; "1e+30", infinities and NaN stay as they are.
    if (std::isfinite(value) && !text.contains(u'.') && !text.contains(u'e')) {
        text += QLatin1String(".0");
    }
    return text;
}

} // namespace vantrop
