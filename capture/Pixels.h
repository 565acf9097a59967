// Raw captured images: cutting out a region, resampling, telling an all-black capture from a real one.
#pragma once

#include <QByteArray>
#include <QRectF>

namespace vantrop {

// Images are RGBA, 8 bits a channel, rows from the top down with no gap (a row is width x 4 bytes); pixel
// coordinates have x to the right and y down. Callers pass buffers of exactly width x height x 4 bytes.
class Pixels {
public:
    Pixels() = delete;

    struct Crop {
        QByteArray bytes;
        int width = 0;
        int height = 0;
        int left = 0; // offset of the cut in the source image
        int top = 0;
    };

    // The pixels of `rect` (edges rounded outward), clipped to the image; an empty cut for a rectangle outside it
    // or a buffer shorter than the size promises.
    static Crop crop(const QByteArray& bytes, int width, int height, const QRectF& rect);
    // Bilinear resampling with pixel centres at half-integers, rounding ties to even; empty when the target is.
    static QByteArray scale(const QByteArray& bytes, int width, int height, int toWidth, int toHeight);
    // True when every 97th pixel (from the first) has red, green and blue at most 8; an empty buffer is black.
    static bool isBlack(const QByteArray& bytes);
};

} // namespace vantrop
