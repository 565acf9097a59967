#pragma once

#include <QHashFunctions>
#include <QPointF>
#include <QString>

#include <span>

namespace vantrop {

// A rectangle in a captured image's pixels: origin at the top left, y growing downward.
struct Box {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const Box&) const = default;

    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width * 0.5; }
    double midY() const { return y + height * 0.5; }

    // The box (0, 0, 0, 0).
    static Box zero() { return {}; }
    // The box with the two points as opposite corners, in either order.
    static Box fromPoints(QPointF from, QPointF to);
    // The smallest box covering all the boxes; the zero box for none.
    static Box unionOf(std::span<const Box> boxes);

    // True when the point lies inside or on an edge.
    bool contains(QPointF point) const;
    // True when the other box lies inside, edges included.
    bool contains(const Box& other) const;
    // The box grown by the distance on every side.
    Box expanded(double distance) const;

    // "Box(x, y, width, height)", each number in its shortest round-trip decimal form ("10.0").
    QString description() const;
};

// Hashes the four fields in order, consistent with ==.
inline size_t qHash(const Box& box, size_t seed = 0) noexcept
{
    return qHashMulti(seed, box.x, box.y, box.width, box.height);
}

// The shortest decimal form of the number that reads back to the same value, with ".0" when it is integral.
QString shortestDecimal(double value);

} // namespace vantrop
