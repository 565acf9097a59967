/*
 * Checks cropping, scaling and the black test on raw buffers of four bytes per pixel, stored row
 * by row. A gradient whose bytes spell out their own coordinates shows which source pixel a crop
 * took, and small black and white buffers give results that can be worked out by hand.
 */
#include "capture/Pixels.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

// A width x height image whose pixel (x, y) is (x, y, x + y, 255).
QByteArray gradient(int width, int height)
{
    QByteArray bytes;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bytes.append(char(x)).append(char(y)).append(char(x + y)).append(char(255));
        }
    }
    return bytes;
}

TEST(Pixels, CropClipsToTheImage)
{
    const QByteArray image = gradient(4, 4);
    struct Case {
        const char* name;
        QRectF rect;
        int left, top, width, height;
    };
    // Edges go outward to whole pixels, then are clipped. In the first row x runs from -5.5 to
    // 4.5, which becomes -6 to 5 and then 0 to 4; y runs from 2.2 to 5.2, which becomes 2 to 6 and
    // then 2 to 4.
    for (const Case& c : std::initializer_list<Case>{
             {"partly outside, edges rounded outward", {-5.5, 2.2, 10, 3}, 0, 2, 4, 2},
             {"inside", {1.5, 0.5, 1, 1}, 1, 0, 2, 2},
             {"wholly outside", {10, 10, 2, 2}, 4, 4, 0, 0},
             {"negative size", {2, 2, -1, -1}, 2, 2, 0, 0},
         }) {
        SCOPED_TRACE(c.name);
        const Pixels::Crop crop = Pixels::crop(image, 4, 4, c.rect);
        EXPECT_EQ(crop.left, c.left);
        EXPECT_EQ(crop.top, c.top);
        EXPECT_EQ(crop.width, c.width);
        EXPECT_EQ(crop.height, c.height);
        ASSERT_EQ(crop.bytes.size(), qsizetype(c.width) * c.height * 4);
        for (int t = 0; t < crop.height; ++t) {
            for (int s = 0; s < crop.width; ++s) {
                const qsizetype at = (qsizetype(t) * crop.width + s) * 4;
                EXPECT_EQ(int(crop.bytes[at]), c.left + s);
                EXPECT_EQ(int(crop.bytes[at + 1]), c.top + t);
            }
        }
    }
    EXPECT_EQ(Pixels::crop(QByteArray(8, '\0'), 4, 4, {0, 0, 4, 4}).bytes.size(), 0); // buffer shorter than promised
}

TEST(Pixels, ScaleIsBilinearWithTiesToEven)
{
    const QByteArray image = gradient(3, 2);
    EXPECT_EQ(Pixels::scale(image, 3, 2, 3, 2), image);

    QByteArray blackWhite;
    // The explicit length keeps the zero bytes, which would otherwise end the string at once.
    blackWhite.append(QByteArray("\x00\x00\x00\xff", 4)).append(QByteArray("\xff\xff\xff\xff", 4));
    const QByteArray wide = Pixels::scale(blackWhite, 2, 1, 4, 1);
    ASSERT_EQ(wide.size(), 16);
    // Pixel centres are mapped, so target j reads source position (j + 0.5) / 2 - 0.5: -0.25,
    // 0.25, 0.75 and 1.25. The outer two clamp to the end pixels; the inner two give 63.75 and
    // 191.25, rounded to 64 and 191.
    const int expected[] = {0, 64, 191, 255};
    for (int j = 0; j < 4; ++j) {
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_EQ(static_cast<unsigned char>(wide[j * 4 + channel]), expected[j]) << j;
        }
        EXPECT_EQ(static_cast<unsigned char>(wide[j * 4 + 3]), 255);
    }
    EXPECT_TRUE(Pixels::scale(image, 3, 2, 0, 5).isEmpty());
    EXPECT_EQ(Pixels::scale(QByteArray(), 0, 0, 2, 2), QByteArray(16, '\0'));
}

TEST(Pixels, IsBlackSamplesEvery97thPixel)
{
    QByteArray image(200 * 4, '\0');
    EXPECT_TRUE(Pixels::isBlack(image));
    image[5 * 4] = char(255); // between samples
    image[96 * 4 + 1] = char(255);
    EXPECT_TRUE(Pixels::isBlack(image));
    image[97 * 4 + 2] = char(8);   // at a sample, still dark
    image[97 * 4 + 3] = char(255); // alpha ignored
    EXPECT_TRUE(Pixels::isBlack(image));
    // Pixel 194 is the third sample, after 0 and 97; 9 is just above the 8 that still passed as
    // dark.
    image[194 * 4] = char(9);
    EXPECT_FALSE(Pixels::isBlack(image));
    EXPECT_TRUE(Pixels::isBlack(QByteArray()));
}

} // namespace
} // namespace vantrop
