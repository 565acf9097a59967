#include "app/ui/Icon.h"
#include "app/ui/IconView.h"
#include "app/ui/SVGPath.h"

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

} // namespace
