#include "app/ui/BrandMark.h"
#include "app/ui/SVGPath.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace vantrop;

namespace {

// The rows and columns that hold any visible pixel.
QRect inkBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

TEST(BrandMark, TwoClosedShapesOfCurvesInsideTheBox)
{
    for (const char* data : {BrandMark::upperData, BrandMark::lowerData}) {
        SCOPED_TRACE(data);
        const QPainterPath shape = parseSVGPath(QString::fromLatin1(data));
        // A move, curves only, and the close back to the start.
        ASSERT_GT(shape.elementCount(), 4);
        EXPECT_EQ(shape.elementAt(0).type, QPainterPath::MoveToElement);
        for (int i = 1; i < shape.elementCount(); ++i)
            EXPECT_NE(shape.elementAt(i).type, QPainterPath::LineToElement) << i;
        EXPECT_EQ(shape.currentPosition(), QPointF(shape.elementAt(0).x, shape.elementAt(0).y));
        EXPECT_TRUE(QRectF(0, 0, 208, 207).contains(shape.controlPointRect()));
    }
    EXPECT_EQ(BrandMark::path().fillRule(), Qt::WindingFill);
}

TEST(BrandMark, TrayImageFitsTheMarkCentred)
{
    for (const QColor tint : {QColor(Qt::black), QColor(Qt::white)}) {
        const QImage image = BrandMark::image(QSize(18, 18), tint);
        const QRect ink = inkBounds(image);
        // The mark is taller than wide: it touches the top and the bottom and is centred across.
        EXPECT_EQ(ink.top(), 0);
        EXPECT_EQ(ink.bottom(), 17);
        EXPECT_LE(std::abs(ink.left() - (17 - ink.right())), 1);
        const QColor arm = image.pixelColor(4, 3); // inside the left arm of the V
        EXPECT_EQ(arm.alpha(), 255);
        EXPECT_EQ(arm.rgb(), tint.rgb());
    }
}

TEST(BrandTile, SameDrawingAtEverySizeWithAStripOnTheLeft)
{
    QImage big(208, 207, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::transparent);
    {
        QPainter painter(&big);
        BrandTile::draw(painter, QRectF(0, 0, 208, 207));
    }
    EXPECT_EQ(qAlpha(big.pixel(0, 103)), 0);                          // the one-unit strip on the left
    EXPECT_EQ(big.pixelColor(3, 103), BrandTile::fillColor);          // then the blue square
    EXPECT_EQ(big.pixelColor(66, 60).rgb(), QColor(Qt::white).rgb()); // the left arm of the mark, white
    EXPECT_EQ(big.pixelColor(104, 60), BrandTile::fillColor);         // the gap of the V

    QImage small(28, 28, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::transparent);
    {
        QPainter painter(&small);
        BrandTile::draw(painter, QRectF(0, 0, 28, 28));
    }
    // Scaled down, the same picture: blue at the edge's middle, white in the mark.
    EXPECT_EQ(small.pixelColor(2, 14), BrandTile::fillColor);
    EXPECT_EQ(small.pixelColor(9, 8).rgb(), QColor(Qt::white).rgb());
}

} // namespace
