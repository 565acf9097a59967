// Image helpers of the recogniser that do not depend on the engine.
#include "platform/ocr/TextRecognizer.h"

#include <algorithm>
#include <cmath>

namespace vantrop::platform {

namespace {

// Rows whose darkest and lightest pixels differ by at most this much hold no text.
constexpr int blankSpread = 12;
// Bands are never lower than this.
constexpr int minBandHeight = 32;

std::vector<bool> blankRows(const QImage& grey)
{
    std::vector<bool> blank(std::size_t(grey.height()));
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        uchar low = 255;
        uchar high = 0;
        for (int x = 0; x < grey.width(); ++x) {
            low = std::min(low, row[x]);
            high = std::max(high, row[x]);
        }
        blank[std::size_t(y)] = high - low <= blankSpread;
    }
    return blank;
}

} // namespace

std::optional<RegionCrop> regionCrop(QSize imageSize, QRectF rect)
{
    const QRectF grown = rect.adjusted(-4, -4, 4, 4);
    const int left = std::max(0, int(std::floor(grown.left())));
    const int top = std::max(0, int(std::floor(grown.top())));
    const int right = std::min(imageSize.width(), int(std::ceil(grown.right())));
    const int bottom = std::min(imageSize.height(), int(std::ceil(grown.bottom())));
    if (right - left < 4 || bottom - top < 4) {
        return std::nullopt;
    }
    RegionCrop region;
    region.crop = QRect(left, top, right - left, bottom - top);
    region.factor = std::min(4096.0 / double(std::max(region.crop.width(), region.crop.height())), 2.0);
    region.scaledSize =
        QSize(int(double(region.crop.width()) * region.factor), int(double(region.crop.height()) * region.factor));
    if (region.scaledSize.isEmpty()) {
        return std::nullopt;
    }
    return region;
}

std::vector<int> bandCuts(const QImage& grey, int bands)
{
    std::vector<int> cuts;
    const int height = grey.height();
    if (bands < 2 || height < 2 * minBandHeight || grey.format() != QImage::Format_Grayscale8) {
        return cuts;
    }
    bands = std::min(bands, height / minBandHeight);
    const std::vector<bool> blank = blankRows(grey);
    const int reach = height / (2 * bands);
    int previous = 0;
    for (int k = 1; k < bands; ++k) {
        const int target = int(std::int64_t(k) * height / bands);
        // The blank row nearest to the target, looking up and down alike.
        int found = -1;
        for (int d = 0; d <= reach && found < 0; ++d) {
            if (target - d > 0 && blank[std::size_t(target - d)]) {
                found = target - d;
            } else if (target + d < height && blank[std::size_t(target + d)]) {
                found = target + d;
            }
        }
        if (found < 0) {
            continue;
        }
        int first = found;
        int last = found;
        while (first > 0 && blank[std::size_t(first - 1)]) {
            --first;
        }
        while (last + 1 < height && blank[std::size_t(last + 1)]) {
            ++last;
        }
        const int cut = (first + last + 1) / 2;
        if (cut - previous >= minBandHeight && height - cut >= minBandHeight) {
            cuts.push_back(cut);
            previous = cut;
        }
    }
    return cuts;
}

QByteArray rgbaBytes(const QImage& image)
{
    if (image.isNull()) {
        return {};
    }
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const qsizetype rowBytes = qsizetype(rgba.width()) * 4;
    QByteArray bytes(rowBytes * rgba.height(), Qt::Uninitialized);
    for (int y = 0; y < rgba.height(); ++y) {
        std::copy_n(reinterpret_cast<const char*>(rgba.constScanLine(y)), rowBytes, bytes.data() + rowBytes * y);
    }
    return bytes;
}

} // namespace vantrop::platform
