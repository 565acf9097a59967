/*
 * Renders a blurred rounded rectangle in software and keeps the image between paints. paint works
 * out the size in device pixels and calls render when the cached image has another size. render
 * draws the shape as coverage, blurs it in two passes of convolve with weights from gaussian, and
 * then colours it. A changed property drops the cache, so the next paint renders again.
 */
#include "app/ui/CardShadow.h"

#include <QPainter>
#include <QQuickWindow>

#include <cmath>
#include <vector>

namespace vantrop {

namespace {

// A normalised Gaussian of standard deviation `sigma`, cut at three of them on either side.
std::vector<float> gaussian(double sigma)
{
    // At least one neighbour on either side, so a tiny sigma still gives three weights. A sigma of
    // 8 gives a reach of 24 and 49 weights.
    const int reach = std::max(1, int(std::ceil(3 * sigma)));
    std::vector<float> weights(2 * reach + 1);
    double sum = 0;
    for (int i = -reach; i <= reach; ++i) {
        const double w = std::exp(-0.5 * i * i / (sigma * sigma));
        weights[i + reach] = float(w);
        sum += w;
    }
    // Dividing by the sum makes the weights add up to 1, so a fully covered area keeps its
    // coverage.
    for (float& w : weights)
        w = float(w / sum);
    return weights;
}

// Convolves `count` values `stride` apart, starting at `first`, with `weights`; outside them is zero.
void convolve(std::vector<float>& values, int first, int count, int stride, const std::vector<float>& weights,
              std::vector<float>& scratch)
{
    const int reach = int(weights.size() / 2);
    // Results are collected aside, because writing them in place would feed already blurred values
    // into the sums that follow.
    scratch.assign(count, 0);
    for (int i = 0; i < count; ++i) {
        float sum = 0;
        // The bounds keep i + k within 0 to count - 1: at i = 2 with a reach of 24, k starts at
        // -2. The skipped weights are not made up for, so coverage fades towards the edges.
        for (int k = std::max(-reach, -i); k <= reach && i + k < count; ++k)
            sum += weights[k + reach] * values[first + (i + k) * stride];
        scratch[i] = sum;
    }
    for (int i = 0; i < count; ++i)
        values[first + i * stride] = scratch[i];
}

} // namespace

CardShadow::CardShadow(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &CardShadow::changed, this, [this] {
        // paint compares only sizes, so without this a new colour or radius at the same size would
        // keep showing the old image.
        m_image = QImage();
        update();
    });
}

QImage CardShadow::render(QSize pixels, qreal scale) const
{
    // The rectangle's coverage, anti-aliased, then blurred row by row and column by column.
    QImage shape(pixels, QImage::Format_Alpha8);
    shape.fill(0);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        // In logical units, as the painter is scaled. An item of 200 by 100 with blur 24 and
        // offset (0, 8) gets a card from (12, 20) to (188, 96).
        const QRectF card = QRectF(0, 0, pixels.width() / scale, pixels.height() / scale)
                                .adjusted(m_blur / 2, m_blur / 2, -m_blur / 2, -m_blur / 2)
                                .translated(m_offsetX, m_offsetY);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(card, m_radius, m_radius);
    }
    const int w = pixels.width();
    const int h = pixels.height();
    std::vector<float> alpha(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        // Scan lines can carry padding bytes, so each row is fetched by its own pointer instead of
        // copying the buffer as one block.
        const uchar* line = shape.constScanLine(y);
        for (int x = 0; x < w; ++x)
            alpha[std::size_t(y) * w + x] = line[x] / 255.0f;
    }
    // Blur 24 at scale 2 gives a sigma of 8 device pixels. The lower limit keeps a blur of 0 from
    // dividing by zero and leaves the shape practically sharp.
    const std::vector<float> weights = gaussian(std::max(0.1, m_blur / 6 * scale));
    std::vector<float> scratch;
    // A Gaussian is separable, so rows and then columns give the full blur: 98 products a pixel
    // with 49 weights, instead of 2401.
    for (int y = 0; y < h; ++y)
        convolve(alpha, y * w, w, 1, weights, scratch);
    for (int x = 0; x < w; ++x)
        convolve(alpha, x, h, w, weights, scratch);

    QImage result(pixels, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = std::clamp(int(std::lround(alpha[std::size_t(y) * w + x] * m_color.alpha())), 0, 255);
            // The format stores colours already multiplied by alpha.
            line[x] = qPremultiply(qRgba(m_color.red(), m_color.green(), m_color.blue(), a));
        }
    }
    result.setDevicePixelRatio(scale);
    return result;
}

void CardShadow::paint(QPainter* painter)
{
    const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (QSizeF(width(), height()) * scale).toSize();
    if (pixels.isEmpty())
        return;
    if (m_image.size() != pixels)
        m_image = render(pixels, scale);
    painter->drawImage(QRectF(0, 0, width(), height()), m_image);
}

} // namespace vantrop
