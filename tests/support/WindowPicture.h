// A window's picture as the user sees it over another application, alpha included.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QRegion>
#include <QTransform>

#include <algorithm>

namespace vantrop::test {

inline QImage grabOver(QQuickWindow& window, const QColor& backdrop)
{
    window.setColor(backdrop);
    return window.grabWindow().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The window as the user sees it over another application, with the alpha it has on the desktop. A window with a
// transparent background (a compositing desktop) is grabbed over black and over white, since the test platform's
// grab is opaque: a pixel's alpha is what the two backdrops leave of it, its colour the one over black. What a mask
// cuts away (no compositing) is transparent.
inline QImage asSeen(QQuickWindow& window)
{
    const QColor kept = window.color();
    QImage picture;
    if (kept.alpha() == 255) {
        picture = window.grabWindow().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    } else {
        picture = grabOver(window, Qt::black);
        const QImage overWhite = grabOver(window, Qt::white);
        window.setColor(kept);
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            const auto* white = reinterpret_cast<const QRgb*>(overWhite.constScanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb b = line[x];
                const QRgb w = white[x];
                const int shown = std::max({qRed(w) - qRed(b), qGreen(w) - qGreen(b), qBlue(w) - qBlue(b), 0});
                const int alpha = 255 - std::min(shown, 255);
                line[x] = qRgba(std::min(qRed(b), alpha), std::min(qGreen(b), alpha), std::min(qBlue(b), alpha), alpha);
            }
        }
    }
    const QRegion mask = window.mask();
    if (mask.isEmpty())
        return picture;
    const qreal ratio = picture.devicePixelRatio();
    QRegion cut(QRect(QPoint(0, 0), picture.size()));
    cut -= QTransform::fromScale(ratio, ratio).map(mask);
    picture.setDevicePixelRatio(1); // paints in the picture's own pixels
    {
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        for (const QRect& rect : cut)
            painter.fillRect(rect, Qt::transparent);
    }
    picture.setDevicePixelRatio(ratio);
    return picture;
}

} // namespace vantrop::test
