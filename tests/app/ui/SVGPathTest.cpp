/*
 * Parses SVG path data into a QPainterPath, turns the result back into a short text and compares
 * that with the expected text, so a table row shows both input and outcome. Bad input is expected
 * to keep all that was read before it and to drop the command that failed. Arcs are checked as
 * cubic curves, by text where four decimals are enough and by element positions with a tolerance
 * otherwise. The number and flag scanner is also driven directly, since its position after a
 * failed read matters.
 */
#include "app/ui/SVGPath.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>

using namespace vantrop;

namespace {

QString number(qreal v)
{
    // Rounding hides floating-point noise in computed control points.
    const qreal rounded = std::round(v * 10000) / 10000;
    // Negative zero compares equal to 0, so it is replaced here and cannot print as "-0" and fail
    // a text comparison.
    return QString::number(rounded == 0 ? 0 : rounded, 'g', 10);
}

// "M1,1 L5,5 C1,1 2,2 3,3": the path's elements, numbers rounded to four decimals.
QString describe(const QPainterPath& path)
{
    QStringList parts;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QString point = number(e.x) + u',' + number(e.y);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            parts.append(u'M' + point);
            break;
        case QPainterPath::LineToElement:
            parts.append(u'L' + point);
            break;
        case QPainterPath::CurveToElement:
            parts.append(u'C' + point);
            break;
        case QPainterPath::CurveToDataElement:
            // QPainterPath stores a cubic as one CurveToElement followed by two data elements, so
            // an entry to extend is already in the list.
            parts.last() += u' ' + point;
            break;
        }
    }
    return parts.join(u' ');
}

TEST(ParseSVGPath, ReadsCommandsAndStopsWhereReadingFails)
{
    struct Case {
        const char* name;
        QString data;
        const char* path;
    };
    // Reflection mirrors the last control point in the current point: for S, 2 * 3 - 2 = 4. For T,
    // the control (3, 3) mirrored in (6, 0) is (9, -3), and the cubic controls lie two thirds of
    // the way from each end to it, at (8, -2) and (10, -2). After Z, drawing on without a move
    // starts a new subpath, hence the second M2,2.
    for (const Case& c : std::initializer_list<Case>{
             {"letters need no separator", u"M1 1L5 5M1 5L5 1"_qs, "M1,1 L5,5 M1,5 L5,1"},
             {"pairs after M are lines", u"M10 10 20 20 30 10"_qs, "M10,10 L20,20 L30,10"},
             {"pairs after m are relative lines", u"m10 10 5 5 5 -5"_qs, "M10,10 L15,15 L20,10"},
             {"a leading number reads as M", u"10 10 L20 20"_qs, "M10,10 L20,20"},
             {"H and V, absolute and relative", u"M1 1h4v3H0V0"_qs, "M1,1 L5,1 L5,4 L0,4 L0,0"},
             {"S reflects the last control point", u"M0 0 C1 1 2 2 3 3 S5 5 6 6"_qs, "M0,0 C1,1 2,2 3,3 C4,4 5,5 6,6"},
             {"S after a line starts at the current point", u"M0 0 L3 3 S5 5 6 6"_qs, "M0,0 L3,3 C3,3 5,5 6,6"},
             {"relative C and S", u"M1 1c1 1 2 2 3 3s2 2 3 3"_qs, "M1,1 C2,2 3,3 4,4 C5,5 6,6 7,7"},
             {"T reflects the quadratic control point", u"M0 0 Q3 3 6 0 T12 0"_qs,
              "M0,0 C2,2 4,2 6,0 C8,-2 10,-2 12,0"},
             {"Z returns to the subpath start", u"M2 2l3 0l0 3zl1 1"_qs, "M2,2 L5,2 L5,5 L2,2 M2,2 L3,3"},
             {"an unknown letter ends reading", u"M0 0 L1 1 B2 2"_qs, "M0,0 L1,1"},
             {"a number after Z ends reading", u"M0 0 L1 0 Z 5 5"_qs, "M0,0 L1,0 L0,0"},
             {"a missing number ends reading", u"M0 0 L5"_qs, "M0,0"},
             {"an exponent letter is no command", u"M0 0 e5"_qs, "M0,0"},
             {"an exponent out of range ends reading", u"M0 0 L1e999 1"_qs, "M0,0"},
             {"a second point starts a number", u"M1.5.5 L10-5"_qs, "M1.5,0.5 L10,-5"},
             {"exponents", u"M2e-3 1E1 L+3 .5"_qs, "M0.002,10 L3,0.5"},
             {"line breaks and tabs separate", u"M0\n0\r\n5,5\t6\u20287"_qs, "M0,0 L5,5 L6,7"},
             {"a no-break space does not", u"M0 0 5 5 6\u00A07"_qs, "M0,0 L5,5"},
             {"a letter with a mark is no command", u"M0 0 L\u03011 1"_qs, "M0,0"},
             {"non-ASCII digits do not convert", u"M0 0 L\u0661 1"_qs, "M0,0"},
             {"arc with a zero radius is a line", u"M0 0 A0 5 0 0 1 4 4"_qs, "M0,0 L4,4"},
             {"arc to its own start adds no curve", u"M3 3 A5 5 0 0 1 3 3 L4 3"_qs, "M3,3 L4,3"},
             {"arc whose radii square to nothing is a line", u"M0 0 A1e-170 1e-170 0 0 1 4 4 L5 5"_qs,
              "M0,0 L4,4 L5,5"},
             {"empty data", QString(), ""},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(parseSVGPath(c.data)), QString::fromUtf8(c.path));
    }
}

TEST(ParseSVGPath, ArcsBecomeQuarterCurves)
{
    // A half circle of radius 1 centred at (1, 0), sweeping through (1, -1): two quarters with k = 4/3·tan(π/8).
    const double k = 4.0 / 3.0 * std::tan(3.141592653589793 / 8);
    // With k about 0.5523 this reads M0,0 C0,-0.5523 0.4477,-1 1,-1 C1.5523,-1 2,-0.5523 2,0.
    const QString half = u"M0,0 C0,%1 %2,-1 1,-1 C%3,-1 2,%1 2,0"_qs.arg(number(-k), number(1 - k), number(1 + k));
    struct Case {
        const char* name;
        QString data;
        QString path;
    };
    // The end points are 2 apart, so a radius of 0.5 cannot span them and is doubled to 1, giving
    // the same half circle. In "012" the two flags take one digit each, which leaves 2 as the end
    // point's x.
    for (const Case& c : std::initializer_list<Case>{
             {"half circle", u"M0 0 A1 1 0 0 1 2 0"_qs, half},
             {"radii too small are scaled up", u"M0 0 A0.5 0.5 0 0 1 2 0"_qs, half},
             {"negative radii count as positive", u"M0 0 A-1 -1 0 0 1 2 0"_qs, half},
             {"flags without separators", u"M0 0a1 1 0 012 0"_qs, half},
             {"the other sweep goes through (1, 1)", u"M0 0 A1 1 0 0 0 2 0"_qs,
              u"M0,0 C0,%1 %2,1 1,1 C%3,1 2,%1 2,0"_qs.arg(number(k), number(1 - k), number(1 + k))},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(parseSVGPath(c.data)), c.path);
    }
}

TEST(ParseSVGPath, LargeArcTakesThreeQuarters)
{
    // From (1, 0) to (0, -1) on the unit circle: large arc and sweep put the centre at (0, 0), 3π/2 in three parts.
    const QPainterPath path = parseSVGPath(u"M1 0 A1 1 0 1 1 0 -1"_qs);
    // One move plus three elements for each of three curves makes 10. This must hold before the
    // elements are indexed below.
    ASSERT_EQ(path.elementCount(), 1 + 3 * 3);
    const QPointF ends[] = {{0, 1}, {-1, 0}, {0, -1}};
    for (int i = 0; i < 3; ++i) {
        // Curve i ends at its second data element, so the end points are at 3, 6 and 9.
        const QPainterPath::Element end = path.elementAt(3 + 3 * i);
        EXPECT_NEAR(end.x, ends[i].x(), 1e-9);
        EXPECT_NEAR(end.y, ends[i].y(), 1e-9);
    }
    // A rotated ellipse keeps its end point exactly.
    const QPainterPath rotated = parseSVGPath(u"M0 0 A4 2 30 1 0 5 1"_qs);
    EXPECT_NEAR(rotated.currentPosition().x(), 5, 1e-9);
    EXPECT_NEAR(rotated.currentPosition().y(), 1, 1e-9);
}

TEST(PathScanner, NumbersAndFlags)
{
    // The reads share one position, so their order matters. A second point, a sign or a second
    // exponent letter ends a number, which splits the run into 1.5, .5 and -2e+1.
    PathScanner s(u" , 1.5.5-2e+1e 0 1x"_qs);
    EXPECT_EQ(s.number(), 1.5);
    EXPECT_EQ(s.number(), 0.5);
    EXPECT_EQ(s.number(), -20);
    const qsizetype before = s.index;
    EXPECT_EQ(s.number(), std::nullopt); // "e" alone: consumed, not converted
    EXPECT_EQ(s.index, before + 1);
    EXPECT_EQ(s.flag(), false);
    EXPECT_EQ(s.flag(), true);
    // Unlike the failed number, which moved from 13 to 14, a failed flag leaves the position at
    // the x, index 18.
    const qsizetype atX = s.index;
    EXPECT_EQ(s.flag(), std::nullopt);
    EXPECT_EQ(s.index, atX); // nothing consumed
}

} // namespace
