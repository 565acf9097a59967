// On-device text recognition of screen captures.
#pragma once

#include "platform/ocr/RecognizedText.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace vantrop::platform {

// Recognises the words of images on the recogniser's own worker threads, never on the caller's. Each worker keeps
// one engine, made on its first job and reused. No operation throws: an image without text gives no lines, and a
// missing language file gives RecognitionStatus::noLanguageData.
class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;

    // The words of the image. Tall images are cut into bands at empty pixel rows, which are recognised in parallel
    // and merged top to bottom. A box found at image pixels (bx, by, bw, bh) is reported as
    // (x + bx / scale, y + by / scale, bw / scale, bh / scale).
    virtual QFuture<Recognition> recognizeText(QImage image, double x = 0, double scale = 1, double y = 0) = 0;

    // The words inside the rectangle of the capture (see regionCrop), with boxes in the capture's pixels.
    virtual QFuture<Recognition> recognizeRegion(QImage capture, QRectF rect) = 0;
};

struct TesseractOptions {
    QString dataPath; // the tessdata folder; empty: Tesseract's own default
    QString language = QStringLiteral("eng");
    int threads = 0; // worker threads; 0: the ideal thread count, at most 8
};

std::unique_ptr<TextRecognizer> makeTesseractRecognizer(TesseractOptions options = {});

// The part of a capture that a region pass recognises: the rectangle grown by 4 pixels on every side, extended to
// whole pixels and clipped to the image, and the factor it is scaled by (up to 2 for small crops, down to 4096
// pixels on the longer side for large ones). None when the crop is narrower or lower than 4 pixels.
struct RegionCrop {
    QRect crop;
    double factor = 1;
    QSize scaledSize; // crop size times factor, each truncated
};
std::optional<RegionCrop> regionCrop(QSize imageSize, QRectF rect);

// Rows at which a greyscale image may be cut into about `bands` bands: each is the middle of a run of rows whose
// pixels are all alike, so a cut never passes through text. Ascending; may be fewer than bands - 1.
std::vector<int> bandCuts(const QImage& grey, int bands);

// The image's pixels as red, green, blue, alpha bytes (alpha premultiplied), rows top first without padding; empty
// for a null image.
QByteArray rgbaBytes(const QImage& image);

} // namespace vantrop::platform
