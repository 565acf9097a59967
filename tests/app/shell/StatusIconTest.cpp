/*
 * Probes single pixels of the icon drawn at each offered size, and checks the rule that decides
 * whether the panel behind it counts as dark. Both tests are tables of cases run in a loop, with
 * SCOPED_TRACE naming the row that failed. They share no state and use only QImage and plain
 * values, so they can run in any order.
 */
#include "app/shell/StatusIcon.h"

#include <QtMath>

#include <gtest/gtest.h>

using namespace vantrop;
using Look = StatusIcon::Look;

namespace {

TEST(StatusIcon, TintDimAndDotAtEverySize)
{
    struct Case {
        const char* name;
        Look look;
        bool darkPanel;
        QRgb glyph; // the mark's colour
        int alpha;  // the mark's opacity
    };
    const Case cases[] = {
        {"light panel", {false, false}, false, qRgb(0, 0, 0), 217},
        {"dark panel", {false, false}, true, qRgb(255, 255, 255), 217},
        {"dim on light", {true, false}, false, qRgb(0, 0, 0), 128},
        {"dim on dark with the dot", {true, true}, true, qRgb(255, 255, 255), 128},
        {"dot on light", {false, true}, false, qRgb(0, 0, 0), 217},
    };
    for (const Case& c : cases) {
        for (int size : StatusIcon::sizes) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(size));
            const QImage image = StatusIcon::image(size, c.look, c.darkPanel);
            ASSERT_EQ(image.size(), QSize(size, size));
            // The probe points are given on a grid of 22 units and scaled to the real size. At 22
            // px a unit is one pixel, so the arm is read at (6, 5); at 128 px a unit is about 5.8
            // pixels and x becomes 37.
            const qreal unit = size / 22.0;
            // Inside the left arm of the V (18-unit image at 2 units from the edge).
            const QColor arm = image.pixelColor(int((2 + 4.5) * unit), int((2 + 3.5) * unit));
            EXPECT_NEAR(arm.alpha(), c.alpha, 2);
            // QColor::rgb() leaves the opacity out, so the colour is compared exactly while the
            // alpha above has a tolerance of 2.
            EXPECT_EQ(arm.rgb(), c.glyph);
            // The margin of the panel row stays clear.
            EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
            EXPECT_EQ(image.pixelColor(size / 2, 0).alpha(), 0);
            // The dot: amber and opaque at its centre (13 + 3 units), a clear ring just outside it.
            const QPointF centre(16 * unit, 16 * unit);
            const QColor dot = image.pixelColor(centre.toPoint());
            if (c.look.dot) {
                EXPECT_EQ(dot.rgb(), StatusIcon::dotColor.rgb());
                EXPECT_EQ(dot.alpha(), 255);
                for (int angle = 0; angle < 360; angle += 30) {
                    // The dot has a radius of 3 units and the ring reaches to 4.5. The 0.5 taken
                    // off below turns a position into the index of the pixel whose centre is
                    // nearest.
                    const qreal r = 3.75 * unit; // halfway through the 1.5-unit ring
                    const QPoint p(qRound(centre.x() + r * qCos(qDegreesToRadians(qreal(angle))) - 0.5),
                                   qRound(centre.y() + r * qSin(qDegreesToRadians(qreal(angle))) - 0.5));
                    if (size >= 32) { // below that the ring is narrower than the antialiased edges
                        EXPECT_LE(image.pixelColor(p).alpha(), 40) << angle;
                    }
                }
            } else {
                EXPECT_NE(dot.rgb() & 0xffffff, StatusIcon::dotColor.rgb() & 0xffffff);
            }
        }
    }
}

// The desktop name can override the colour scheme. In "ubuntu:GNOME" the name that matters is the
// second of a colon-separated list, so comparing the whole string would miss it.
TEST(StatusIcon, PanelAppearance)
{
    using platform::ColorScheme;
    struct Case {
        const char* name;
        ColorScheme scheme;
        const char* desktops;
        bool dark;
    };
    const Case cases[] = {
        {"KDE light", ColorScheme::preferLight, "KDE", false},
        {"KDE dark", ColorScheme::preferDark, "KDE", true},
        {"no preference is light", ColorScheme::noPreference, "XFCE", false},
        {"GNOME's top bar is dark in the light scheme", ColorScheme::preferLight, "ubuntu:GNOME", true},
        {"unknown desktop follows the scheme", ColorScheme::preferDark, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StatusIcon::panelIsDark(c.scheme, QString::fromUtf8(c.desktops)), c.dark);
    }
}

} // namespace
