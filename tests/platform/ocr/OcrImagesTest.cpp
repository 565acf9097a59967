#include "platform/ocr/TextRecognizer.h"

#include <gtest/gtest.h>

#include <QImage>

#include <random>

namespace vantrop::platform {
namespace {

TEST(RegionCrop, GrowsClipsAndScales)
{
    struct Case {
        const char* name;
        QSize image;
        QRectF rect;
        std::optional<QRect> crop;
        double factor;
        QSize scaled;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"small crop enlarged twice", {1920, 1080}, {50, 40, 300, 100}, QRect(46, 36, 308, 108), 2, {616, 216}},
             {"fractions extend to whole pixels",
              {1920, 1080},
              {10.5, 10.25, 20, 20},
              QRect(6, 6, 29, 29),
              2,
              {58, 58}},
             {"long crop reduced to 4096",
              {6000, 1000},
              {0, 0, 6000, 1000},
              QRect(0, 0, 6000, 1000),
              4096.0 / 6000,
              {4096, 682}},
             {"between: enlarged less than twice",
              {4000, 1000},
              {100, 100, 2800, 200},
              QRect(96, 96, 2808, 208),
              4096.0 / 2808,
              {4096, 303}},
             {"1x1 at the corner keeps 5 pixels",
              {1920, 1080},
              {1919, 1079, 1, 1},
              QRect(1915, 1075, 5, 5),
              2,
              {10, 10}},
             {"1x1 just outside: under 4 pixels", {1920, 1080}, {1922, 500, 1, 1}, std::nullopt, 0, {}},
             {"outside the image", {1920, 1080}, {3000, 3000, 50, 50}, std::nullopt, 0, {}},
         }) {
        SCOPED_TRACE(c.name);
        const std::optional<RegionCrop> region = regionCrop(c.image, c.rect);
        ASSERT_EQ(region.has_value(), c.crop.has_value());
        if (region) {
            EXPECT_EQ(region->crop, *c.crop);
            EXPECT_DOUBLE_EQ(region->factor, c.factor);
            EXPECT_EQ(region->scaledSize, c.scaled);
        }
    }
}

// A white greyscale image with dark rows from..to (exclusive).
QImage rows(int height, std::initializer_list<std::pair<int, int>> inked)
{
    QImage image(200, height, QImage::Format_Grayscale8);
    image.fill(255);
    for (const auto& [from, to] : inked) {
        for (int y = from; y < to; ++y) {
            uchar* row = image.scanLine(y);
            for (int x = 20; x < 180; x += 3) {
                row[x] = 0;
            }
        }
    }
    return image;
}

TEST(BandCuts, CutsOnlyThroughEmptyRows)
{
    // Text lines 20 high, 30 apart: every cut falls in a gap, in its middle.
    QImage text = rows(300, {{5, 25},
                             {35, 55},
                             {65, 85},
                             {95, 115},
                             {125, 145},
                             {155, 175},
                             {185, 205},
                             {215, 235},
                             {245, 265},
                             {275, 295}});
    const std::vector<int> cuts = bandCuts(text, 4);
    ASSERT_EQ(cuts.size(), 3u);
    for (int cut : cuts) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(cut % 30, 0); // the middle of a gap: rows 25..34 have middle 30
    }

    // No empty row anywhere: no cut.
    QImage noisy(200, 300, QImage::Format_Grayscale8);
    std::mt19937 random(3);
    for (int y = 0; y < noisy.height(); ++y) {
        for (int x = 0; x < noisy.width(); ++x) {
            noisy.scanLine(y)[x] = uchar(random() % 256);
        }
    }
    EXPECT_TRUE(bandCuts(noisy, 8).empty());

    // Two tall blocks of text: only the one empty band between them can be cut, however many bands are asked.
    EXPECT_EQ(bandCuts(rows(300, {{0, 140}, {160, 300}}), 2), std::vector<int>{150});
    EXPECT_EQ(bandCuts(rows(300, {{0, 140}, {160, 300}}), 6), std::vector<int>{150});

    // Too low to cut, or one band asked.
    EXPECT_TRUE(bandCuts(rows(60, {}), 4).empty());
    EXPECT_TRUE(bandCuts(rows(300, {}), 1).empty());
}

TEST(RgbaBytes, RowsTopFirstPremultiplied)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(1, 0, qRgba(0, 0, 255, 128));
    const QByteArray bytes = rgbaBytes(image);
    ASSERT_EQ(bytes.size(), 8);
    EXPECT_EQ(QByteArray(bytes.constData(), 4), QByteArray::fromHex("ff0000ff"));
    EXPECT_EQ(QByteArray(bytes.constData() + 4, 4), QByteArray::fromHex("00008080"));

    QImage tall(3, 2, QImage::Format_RGB32); // rows padded to 4 bytes a pixel already; 3 pixels a row
    tall.fill(Qt::white);
    tall.setPixel(0, 1, qRgb(1, 2, 3));
    const QByteArray tallBytes = rgbaBytes(tall);
    ASSERT_EQ(tallBytes.size(), 24);
    EXPECT_EQ(QByteArray(tallBytes.constData() + 12, 4), QByteArray::fromHex("010203ff"));
    EXPECT_TRUE(rgbaBytes(QImage()).isEmpty());
}

} // namespace
} // namespace vantrop::platform
