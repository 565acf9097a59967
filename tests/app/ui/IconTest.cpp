#include "app/ui/Icon.h"
#include "app/ui/IconView.h"
#include "app/ui/SVGPath.h"

#include <QImage>
#include <QPainter>
#include <QSet>

#include <gtest/gtest.h>

using namespace vantrop;

namespace {

TEST(Icon, EveryIconDrawsInsideItsBox)
{
    const auto icons = allCases<Icon>();
    ASSERT_EQ(icons.size(), 32u);
    QSet<QString> names;
    QSet<QString> data;
    for (const Icon icon : icons) {
        const QString name = iconName(icon);
        SCOPED_TRACE(name.toStdString());
        names.insert(name);
        data.insert(rawValue(icon));
        EXPECT_EQ(iconNamed(name), icon);
        EXPECT_EQ(fromRaw<Icon>(rawValue(icon)), icon);
        // The whole string is read (a stop part-way would lose elements) and stays in the 24 by 24 box.
        const QPainterPath path = parseSVGPath(rawValue(icon));
        EXPECT_GT(path.elementCount(), 1);
        const QRectF bounds = path.controlPointRect();
        EXPECT_GE(bounds.left(), 0);
        EXPECT_GE(bounds.top(), 0);
        EXPECT_LE(bounds.right(), 24);
        EXPECT_LE(bounds.bottom(), 24);
    }
    EXPECT_EQ(names.size(), 32);
    EXPECT_EQ(data.size(), 32);
    EXPECT_EQ(iconName(Icon::volume2), u"volume2"_qs);
    EXPECT_EQ(iconNamed(u"volume-2"_qs), std::nullopt);
}

TEST(Icon, RawValueMustMatchExactly)
{
    QString data = rawValue(Icon::check);
    EXPECT_EQ(fromRaw<Icon>(data), Icon::check);
    data[data.size() - 1] = u'6';
    EXPECT_EQ(fromRaw<Icon>(data), std::nullopt);
    EXPECT_EQ(fromRaw<Icon>(rawValue(Icon::check) + u' '), std::nullopt);
}

TEST(IconShape, ScalesAboutTheOriginAndStretches)
{
    const QRectF unit = IconShape{Icon::x}.path(QRectF(0, 0, 24, 24)).boundingRect();
    EXPECT_EQ(unit, QRectF(6, 6, 12, 12));
    // The rectangle's origin is not added; a non-square rectangle stretches.
    EXPECT_EQ(IconShape{Icon::x}.path(QRectF(100, 100, 48, 12)).boundingRect(), QRectF(12, 3, 24, 6));
}

TEST(IconView, StrokesTwoGridUnitsAtAnySize)
{
    EXPECT_EQ(IconView::lineWidth(24), 2);
    EXPECT_EQ(IconView::lineWidth(12), 1);
    EXPECT_EQ(IconView::lineWidth(16), 16.0 / 12);
}

// Pixels of an icon drawn on a transparent image.
QImage drawn(Icon icon, const QRectF& rect, bool filled, QSize size = QSize(32, 32))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    IconView::draw(painter, icon, rect, Qt::black, filled);
    painter.end();
    return image;
}

// A filled bookmark keeps its check mark and plus visible: cut out of the fill. Marks outside every outline (a
// speaker's sound waves) are drawn as usual.
TEST(IconView, FilledOutlinesKeepTheMarksInside)
{
    struct Case {
        const char* name;
        Icon icon;
        QPoint onMark; // a pixel of the mark, in a 24 px icon at the origin
        bool cut;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"check of a saved bookmark", Icon::bookmarkCheck, {10, 11}, true},
             {"plus of a bookmark to save", Icon::bookmarkPlus, {12, 9}, true},
             {"sound waves beside the speaker", Icon::volume2, {16, 12}, false},
         }) {
        SCOPED_TRACE(c.name);
        const QImage filled = drawn(c.icon, QRectF(0, 0, 24, 24), true);
        EXPECT_EQ(qAlpha(filled.pixel(c.onMark)), c.cut ? 0 : 255);
        EXPECT_GT(qAlpha(drawn(c.icon, QRectF(0, 0, 24, 24), false).pixel(c.onMark)), 200); // the mark itself
    }
    // The fill is still there around the mark.
    EXPECT_EQ(qAlpha(drawn(Icon::bookmarkCheck, QRectF(0, 0, 24, 24), true).pixel(12, 5)), 255);
}

// Small icons sit on whole pixels: a box at a fractional position draws the same pixels as the whole-pixel one, and
// one-pixel lines of a 12 px icon cover whole pixels rather than two half-covered rows.
TEST(IconView, SmallIconsKeepToThePixelGrid)
{
    EXPECT_EQ(drawn(Icon::minimize2, QRectF(4.4, 4.4, 12, 12), false),
              drawn(Icon::minimize2, QRectF(4, 4, 12, 12), false));
    // "copy" at 12 px: most pixels its one-pixel lines touch are covered whole.
    const QImage copy = drawn(Icon::copy, QRectF(0, 0, 12, 12), false, QSize(12, 12));
    int solid = 0;
    int partial = 0;
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            const int alpha = qAlpha(copy.pixel(x, y));
            solid += alpha > 230;
            partial += alpha > 25 && alpha <= 230;
        }
    }
    EXPECT_GT(solid, partial) << solid << " solid, " << partial << " partial pixels";
}

} // namespace
