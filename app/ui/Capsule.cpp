#include "app/ui/Capsule.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vantrop {

Capsule::Capsule(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    connect(this, &Capsule::changed, this, [this] {
        setAntialiasing(!m_pixelExact);
        update();
    });
    setAntialiasing(true);
}

std::vector<std::pair<int, int>> Capsule::rows(QSize size)
{
    std::vector<std::pair<int, int>> result(std::max(0, size.height()), {0, 0});
    // A rounded rectangle whose corner radius is half its shorter side.
    const double r = std::min(size.width(), size.height()) / 2.0;
    for (int y = 0; y < size.height(); ++y) {
        const double centre = y + 0.5;
        const double dy = centre - std::clamp(centre, r, size.height() - r);
        const double half = std::sqrt(std::max(0.0, r * r - dy * dy)); // the half chord at the pixel centres
        // Columns whose centres x + 0.5 lie within [r - half, width - r + half].
        const int first = int(std::ceil(r - half - 0.5));
        const int end = int(std::floor(size.width() - r + half - 0.5)) + 1;
        if (end > first)
            result[y] = {std::max(0, first), std::min(size.width(), end)};
    }
    return result;
}

QRegion Capsule::pixels(QSize size, QPoint origin)
{
    QRegion region;
    const auto spans = rows(size);
    for (int y = 0; y < int(spans.size()); ++y) {
        if (spans[y].second > spans[y].first)
            region += QRect(origin.x() + spans[y].first, origin.y() + y, spans[y].second - spans[y].first, 1);
    }
    return region;
}

void Capsule::paint(QPainter* painter)
{
    painter->setPen(Qt::NoPen);
    if (!m_pixelExact) {
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF outer(0, 0, width(), height());
        const QRectF inner = outer.adjusted(1, 1, -1, -1);
        const qreal r = std::min(width(), height()) / 2;
        // The body over the whole capsule in the border's colour, so no seam shows between them.
        QPainterPath whole;
        whole.addRoundedRect(outer, r, r);
        QPainterPath body;
        body.addRoundedRect(inner, r - 1, r - 1);
        painter->fillPath(whole, m_borderColor);
        painter->fillPath(body, m_color);
        return;
    }
    // Whole pixels: the body on every pixel of the capsule, the border on those with a side outside it.
    painter->setRenderHint(QPainter::Antialiasing, false);
    const auto spans = rows(QSize(int(width()), int(height())));
    const auto span = [&](int y) { return y >= 0 && y < int(spans.size()) ? spans[y] : std::pair<int, int>{0, 0}; };
    const auto inside = [&](int x, int y) { return x >= span(y).first && x < span(y).second; };
    for (int y = 0; y < int(spans.size()); ++y) {
        const auto [first, end] = spans[y];
        for (int x = first; x < end; ++x) {
            const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            painter->fillRect(QRect(x, y, 1, 1), edge ? m_borderColor : m_color);
        }
    }
}

} // namespace vantrop
