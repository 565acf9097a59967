/*
 * Works on raw RGBA bytes through three functions that share no state. crop() copies row pieces,
 * scale() blends four source pixels for each target channel, and isBlack() reads a sparse sample.
 * crop() and scale() compare the buffer length with the promised size before reading, in qsizetype
 * so that a large image does not overflow int.
 */
#include "capture/Pixels.h"

#include <algorithm>
#include <cmath>

namespace vantrop {

Pixels::Crop Pixels::crop(const QByteArray& bytes, int width, int height, const QRectF& rect)
{
    const auto limit = [](double v, int high) { return static_cast<int>(std::clamp(v, 0.0, double(high))); };
    // Rounding outward keeps partly covered pixels: x 1.2 with width 2.5 ends at 3.7, so the cut
    // runs from 1 to 4, three pixels.
    const int x0 = limit(std::floor(rect.x()), width);
    const int y0 = limit(std::floor(rect.y()), height);
    // The far edge is held at or past the near one, so a rectangle of negative width gives zero
    // pixels, not a negative size.
    const int x1 = std::max(x0, limit(std::ceil(rect.x() + rect.width()), width));
    const int y1 = std::max(y0, limit(std::ceil(rect.y() + rect.height()), height));

    Crop result;
    if (width < 0 || height < 0 || bytes.size() < qsizetype(width) * height * 4) {
        return result; // not the buffer the size promises
    }
    result.width = x1 - x0;
    result.height = y1 - y0;
    result.left = x0;
    result.top = y0;
    const qsizetype rowBytes = qsizetype(result.width) * 4;
    result.bytes.reserve(rowBytes * result.height);
    for (int t = 0; t < result.height; ++t) {
        const qsizetype from = (qsizetype(y0 + t) * width + x0) * 4;
        result.bytes.append(bytes.constData() + from, rowBytes);
    }
    return result;
}

QByteArray Pixels::scale(const QByteArray& bytes, int width, int height, int toWidth, int toHeight)
{
    if (toWidth <= 0 || toHeight <= 0) {
        return {};
    }
    QByteArray out(qsizetype(toWidth) * toHeight * 4, '\0');
    if (width <= 0 || height <= 0 || bytes.size() < qsizetype(width) * height * 4) {
        return out; // no source pixels to sample
    }
    const auto* src = reinterpret_cast<const unsigned char*>(bytes.constData());
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    const double sx = double(width) / toWidth;
    const double sy = double(height) / toHeight;
    const auto at = [&](int row, int col, int channel) {
        return double(src[(qsizetype(row) * width + col) * 4 + channel]);
    };
    for (int i = 0; i < toHeight; ++i) {
        // Centres map to centres: shrinking 4 rows to 2 gives sy 2 and, for row 0, fy 0.5, an even
        // mix of rows 0 and 1. The clamp to 0 matters when enlarging: 2 rows to 4 would put the
        // first centre at -0.25.
        const double fy = std::max(0.0, (i + 0.5) * sy - 0.5);
        const int y0 = std::min(height - 1, static_cast<int>(fy));
        const int y1 = std::min(height - 1, y0 + 1);
        const double wy = fy - y0;
        for (int j = 0; j < toWidth; ++j) {
            const double fx = std::max(0.0, (j + 0.5) * sx - 0.5);
            const int x0 = std::min(width - 1, static_cast<int>(fx));
            const int x1 = std::min(width - 1, x0 + 1);
            const double wx = fx - x0;
            for (int c = 0; c < 4; ++c) {
                const double v = (at(y1, x1, c) * wx + at(y1, x0, c) * (1 - wx)) * wy +
                                 (at(y0, x1, c) * wx + at(y0, x0, c) * (1 - wx)) * (1 - wy);
                dst[(qsizetype(i) * toWidth + j) * 4 + c] =
                    static_cast<unsigned char>(std::clamp(std::nearbyint(v), 0.0, 255.0));
            }
        }
    }
    return out;
}

bool Pixels::isBlack(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    constexpr qsizetype stride = 97 * 4;
    // Alpha is not read, so three bytes from the offset are enough; an image of 200 pixels is
    // tested at pixels 0, 97 and 194.
    for (qsizetype offset = 0; offset + 3 <= bytes.size(); offset += stride) {
        if (p[offset] > 8 || p[offset + 1] > 8 || p[offset + 2] > 8) {
            return false;
        }
    }
    return true;
}

} // namespace vantrop
