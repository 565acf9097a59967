/*
 * Shows small QML snippets through `views.show`, reads colours, sizes and states back from the
 * controls as properties, and compares them with `Palette` or with fixed values. Clicks, pointer
 * moves and keys go to the view's window, and counters declared in the QML tell what arrived. One
 * test measures the pixels of a grabbed window instead. The tests share the process-wide `Theme`,
 * so a test that depends on the appearance or on reduced motion sets it before showing its view,
 * and the fixture puts both back afterwards.
 */
#include "app/ui/Appearance.h"
#include "app/ui/Palette.h"

#include "support/QuickViews.h"

#include <QFont>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace vantrop;

namespace {

class ControlsTest : public ::testing::Test {
protected:
    // The theme outlives the test, so an override left in place would colour the views of
    // whichever test runs next. This also runs after a failed `ASSERT`, which leaves the test body
    // early.
    void TearDown() override
    {
        Theme::shared().setOverride(std::nullopt);
        Theme::shared().setReduceMotion(false);
    }

    // The name is looked up at run time: a property that does not exist gives an invalid colour,
    // so a misspelt name shows up as a failed comparison and not as a compile error.
    static QColor color(QObject* object, const char* name) { return object->property(name).value<QColor>(); }

    // The vertical centre (in device pixels from the top) of the ink of `label` drawn on `fill` between `margin`
    // pixels from the left and right edges, each pixel weighed by how much of the label's colour it carries.
    static double inkCentre(const QImage& picture, int margin, QColor fill, QColor label)
    {
        // The step from the fill's colour to the label's. Projecting a pixel onto it gives `t`, 0
        // for pure fill and 1 for pure label. With a black fill and a white label the step is (1,
        // 1, 1) and `norm` is 3, so a mid grey of 0.5 gives 1.5 / 3 = 0.5, a half-covered pixel.
        const double dr = label.redF() - fill.redF(), dg = label.greenF() - fill.greenF(),
                     db = label.blueF() - fill.blueF();
        // The two colours must differ: for equal ones this is zero and `t` has no meaning.
        const double norm = dr * dr + dg * dg + db * db;
        double weight = 0, moment = 0;
        for (int y = 0; y < picture.height(); ++y) {
            // The side columns are left out, but the rows run over the full height because the
            // result is measured from the top of the picture.
            for (int x = margin; x < picture.width() - margin; ++x) {
                const QColor p = picture.pixelColor(x, y);
                const double t = ((p.redF() - fill.redF()) * dr + (p.greenF() - fill.greenF()) * dg +
                                  (p.blueF() - fill.blueF()) * db) /
                                 norm;
                // Drops rounding noise and pixels on the far side of the fill, where `t` is
                // negative. Summed over the large empty area, such traces would pull the result
                // towards the middle and hide an off-centre label.
                if (t <= 0.02)
                    continue;
                // The cap keeps a pixel beyond the label's colour from counting more than a fully
                // covered one.
                weight += std::min(t, 1.0);
                // Half a pixel is added to take the row's centre: ink that fills rows 10 and 11
                // averages 10.5 and 11.5 to 11, the line between them.
                moment += std::min(t, 1.0) * (y + 0.5);
            }
        }
        // With no ink there is nothing to divide by; -1 lies outside the picture, so a label that
        // was not drawn fails the caller's check.
        return weight > 0 ? moment / weight : -1;
    }

    test::QuickViews views;
};

TEST_F(ControlsTest, ButtonFillFollowsKindPressAndAppearance)
{
    struct Case {
        const char* name;
        const char* kind;
        bool down;
        // The palette entries are kept by reference and not yet resolved, so the same four rows
        // serve both appearances of the outer loop.
        const Palette::Color& fill;
        const Palette::Color& label;
    };
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        // Set before the view exists, so its bindings are evaluated in this appearance from the
        // start.
        Theme::shared().setOverride(appearance);
        for (const Case& c : std::initializer_list<Case>{
                 {"primary", "Primary", false, Palette::buttonPrimary, Palette::buttonPrimaryText},
                 {"primary pressed", "Primary", true, Palette::buttonPrimaryPressed, Palette::buttonPrimaryText},
                 {"secondary", "Secondary", false, Palette::buttonSecondary, Palette::buttonSecondaryText},
                 {"secondary pressed", "Secondary", true, Palette::buttonSecondaryPressed,
                  Palette::buttonSecondaryText},
             }) {
            SCOPED_TRACE(std::string(c.name) + (isDark(appearance) ? " dark" : " light"));
            // `down` is set in the QML, which gives the pressed look without holding a mouse
            // button during the checks.
            auto view = views.show(
                QStringLiteral("import Vantrop.Ui as Ui\nUi.VanButton { text: \"Save\"; kind: Ui.VanButton.%1; "
                               "down: %2 }")
                    .arg(QLatin1String(c.kind), c.down ? u"true"_qs : u"false"_qs));
            ASSERT_TRUE(view);
            QObject* button = view->rootObject();
            EXPECT_EQ(color(button, "fillColor"), c.fill.resolve(appearance));
            EXPECT_EQ(color(button, "labelColor"), c.label.resolve(appearance));
            // Only the alpha of the primary kind's border is compared, since the other channels of
            // a fully transparent colour cannot be seen.
            const QColor border = color(button, "borderColor");
            if (QLatin1String(c.kind) == u"Primary")
                EXPECT_EQ(border.alpha(), 0);
            else
                EXPECT_EQ(border, Palette::buttonSecondaryBorder.resolve(appearance));
        }
    }
}

TEST_F(ControlsTest, ButtonWidthFollowsTheLabelUnlessSet)
{
    struct Case {
        const char* name;
        const char* wider;
        const char* narrower;
    };
    // Each row changes one thing: the first the label at the same size, the second the size with
    // the same label. The medium button names no size, so that row relies on the control's
    // default.
    for (const Case& c : std::initializer_list<Case>{
             {"longer label", "Ui.VanButton { text: \"Save the changes\" }", "Ui.VanButton { text: \"Save\" }"},
             {"medium over small", "Ui.VanButton { text: \"Save\" }",
              "Ui.VanButton { text: \"Save\"; size: Ui.VanButton.Small }"},
         }) {
        SCOPED_TRACE(c.name);
        auto wide = views.show(u"import Vantrop.Ui as Ui\n"_qs + QLatin1String(c.wider));
        auto narrow = views.show(u"import Vantrop.Ui as Ui\n"_qs + QLatin1String(c.narrower));
        ASSERT_TRUE(wide && narrow);
        auto* w = qobject_cast<QQuickItem*>(wide->rootObject());
        auto* n = qobject_cast<QQuickItem*>(narrow->rootObject());
        EXPECT_GT(w->width(), n->width());
        // Equal heights are allowed because a longer label alone need not make the button taller.
        EXPECT_GE(w->height(), n->height());
        // The label is never cut: the button is at least as wide as its text.
        for (QQuickItem* button : {w, n})
            EXPECT_GE(button->width(), button->property("implicitContentWidth").toReal());
    }
    // A width set by the user of the control wins over the one that follows from the label.
    auto fixed = views.show(u"import Vantrop.Ui as Ui\nUi.VanButton { width: 300; text: \"Save\" }"_qs);
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->rootObject()->width(), 300);
}

TEST_F(ControlsTest, DisabledButtonsFadeAndTakeNoClick)
{
    // The snippets have no closing brace: the loop appends `enabled`, the click counter and the
    // handler, and closes the object itself. `arg` applies to that last literal only.
    for (const char* control :
         {"Ui.VanButton { text: \"Save\"", "Ui.IconButton { icon.name: \"copy\"; label: \"Copy\""}) {
        SCOPED_TRACE(control);
        for (const bool enabled : {true, false}) {
            auto view = views.show(u"import Vantrop.Ui as Ui\n"_qs + QLatin1String(control) +
                                   u"; enabled: %1; property int clicks: 0; onClicked: clicks++ }"_qs.arg(
                                       enabled ? u"true"_qs : u"false"_qs));
            ASSERT_TRUE(view);
            auto* button = qobject_cast<QQuickItem*>(view->rootObject());
            // The button is the root object, so its own centre can serve as a position in the
            // window.
            QTest::mouseClick(view.get(), Qt::LeftButton, {},
                              QPoint(int(button->width() / 2), int(button->height() / 2)));
            // The enabled round shows that the click hits the button, which gives the zero of the
            // disabled round its meaning.
            EXPECT_EQ(button->property("clicks").toInt(), enabled ? 1 : 0);
            EXPECT_EQ(button->opacity() < 1, !enabled);
        }
    }
}

// Keyboard users reach both buttons with Tab, see where the focus is, and press them with Space and Enter.
TEST_F(ControlsTest, ButtonsTakeKeyboardFocusAndKeys)
{
    struct Case {
        const char* name;
        Qt::Key key;
    };
    // The control sits inside an `Item` and is reached through an alias to its `id`. Both objects
    // are left open here and closed by the two braces appended below.
    for (const char* control :
         {"Ui.VanButton { id: b; text: \"Copy\"", "Ui.IconButton { id: b; icon.name: \"copy\"; label: \"Copy\""}) {
        for (const Case& c : std::initializer_list<Case>{
                 {"space", Qt::Key_Space}, {"return", Qt::Key_Return}, {"enter", Qt::Key_Enter}}) {
            SCOPED_TRACE(std::string(control) + " " + c.name);
            auto view = views.show(u"import Vantrop.Ui as Ui\nimport QtQuick\nItem { width: 120; height: 60\n"
                                   u"property alias button: b\nproperty int clicks: 0\n"_qs +
                                   QLatin1String(control) + u"; x: 20; y: 10; onClicked: parent.clicks++ } }"_qs);
            ASSERT_TRUE(view);
            // An item has active focus only while its window is active, so the test waits for that
            // before it sends keys.
            view->requestActivate();
            ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
            auto* button = view->rootObject()->property("button").value<QQuickItem*>();
            ASSERT_TRUE(button);
            // Without this check, a button that had the focus from the start would pass the Tab
            // check as well.
            EXPECT_FALSE(button->hasActiveFocus());
            QTest::keyClick(view.get(), Qt::Key_Tab);
            EXPECT_TRUE(button->hasActiveFocus());
            // `visualFocus` tells focus gained by keyboard from focus gained by a click; it is
            // what a focus ring can be bound to.
            EXPECT_TRUE(button->property("visualFocus").toBool());
            // `keyClick` sends a press and a release, and the pair must count as one click, not
            // two.
            QTest::keyClick(view.get(), c.key);
            EXPECT_EQ(view->rootObject()->property("clicks").toInt(), 1);
        }
    }
}

TEST_F(ControlsTest, IconButtonStates)
{
    // The rows below resolve their colours for the light appearance, so the view has to use the
    // same one.
    Theme::shared().setOverride(Appearance::light);
    // The button starts at (50, 50) to leave empty room where the pointer can rest without
    // hovering over it.
    const QString qml =
        u"import Vantrop.Ui as Ui\nimport QtQuick\nItem { width: 100; height: 100\n"
        u"property alias button: b\n"
        u"Ui.IconButton { id: b; x: 50; y: 50; icon.name: \"copy\"; label: \"Copy\"; active: %1; tip: \"%2\" } }"_qs;
    struct Case {
        const char* name;
        bool active;
        bool hover;
        QColor background;
        QColor icon;
    };
    const QColor clear(Qt::transparent);
    for (const Case& c : std::initializer_list<Case>{
             {"idle", false, false, clear, Palette::textSecondary.resolve(Appearance::light)},
             {"hovered", false, true, Palette::subtle.resolve(Appearance::light),
              Palette::textSecondary.resolve(Appearance::light)},
             {"active", true, false, Palette::accentSoft.resolve(Appearance::light),
              Palette::accent.resolve(Appearance::light)},
             {"active and hovered", true, true, Palette::accentSoft.resolve(Appearance::light),
              Palette::accent.resolve(Appearance::light)},
         }) {
        SCOPED_TRACE(c.name);
        auto view = views.show(qml.arg(c.active ? u"true"_qs : u"false"_qs, QString()));
        ASSERT_TRUE(view);
        // The pointer first goes to the empty corner, so that a position left from an earlier view
        // cannot count as hovering. (64, 64) is then 14 pixels inside the button on both axes.
        QTest::mouseMove(view.get(), QPoint(5, 5));
        if (c.hover)
            QTest::mouseMove(view.get(), QPoint(64, 64));
        QObject* button = view->rootObject()->property("button").value<QObject*>();
        ASSERT_TRUE(button);
        EXPECT_EQ(button->property("hovered").toBool(), c.hover);
        const QColor background = color(button, "backgroundColor");
        // Transparent colours can differ in their hidden channels: white with alpha 0 is not equal
        // to `Qt::transparent`, which is black with alpha 0. Any colour with zero alpha is
        // therefore taken as `clear` before comparing.
        EXPECT_EQ(background.alpha() == 0 ? clear : background, c.background);
        EXPECT_EQ(color(button, "iconColor"), c.icon);
        // These views pass an empty `tip`, and the tooltip then shows the label. The view after
        // the loop has a tip of its own, which takes the label's place.
        EXPECT_EQ(button->property("tooltip").toString(), u"Copy"_qs);
    }
    auto tipped = views.show(qml.arg(u"false"_qs, u"Copy the text"_qs));
    ASSERT_TRUE(tipped);
    EXPECT_EQ(tipped->rootObject()->property("button").value<QObject*>()->property("tooltip"), u"Copy the text"_qs);
}

// Labels are set in the interface font of the desktop (the application's font), with their own weight, and follow
// a change of it.
TEST_F(ControlsTest, LabelsFollowTheInterfaceFont)
{
    // The application's font is shared by the whole process, so it is kept here and set again on
    // the last line.
    const QFont before = QGuiApplication::font();
    QFont interfaceFont(QStringLiteral("DejaVu Serif"));
    interfaceFont.setPointSize(13);
    QGuiApplication::setFont(interfaceFont);
    auto view = views.show(u"import Vantrop.Ui as Ui\nUi.VanButton { text: \"Save\" }"_qs);
    ASSERT_TRUE(view);
    // Reads the property afresh on each call, so the check after the second `setFont` sees the
    // button's current font.
    const auto font = [&] { return view->rootObject()->property("font").value<QFont>(); };
    EXPECT_EQ(font().family(), QStringLiteral("DejaVu Serif"));
    // No weight is set on `interfaceFont`, so the demi-bold has to come from the control.
    EXPECT_EQ(font().weight(), QFont::DemiBold);
    interfaceFont.setFamily(QStringLiteral("DejaVu Sans Mono"));
    // No events are processed before the next check: the button must have the new family by the
    // time this call returns.
    QGuiApplication::setFont(interfaceFont);
    EXPECT_EQ(font().family(), QStringLiteral("DejaVu Sans Mono"));
    QGuiApplication::setFont(before);
}

// The label's capitals sit in the middle of the button: the ink of capital stems (no bowls, bars or descenders)
// lies as far above the button's middle as below it, to half a device pixel, in the font in use (Inter when
// installed) at the scale of the run (the snapshots label also runs at twice the scale).
TEST_F(ControlsTest, ButtonLabelsAreOpticallyCentred)
{
    struct Case {
        const char* name;
        const char* size;
    };
    Theme::shared().setOverride(Appearance::light);
    for (const Case& c : std::initializer_list<Case>{{"small", "Small"}, {"medium", "Medium"}}) {
        SCOPED_TRACE(c.name);
        auto view =
            views.show(u"import Vantrop.Ui as Ui\nUi.VanButton { text: \"IIII\"; size: Ui.VanButton.%1 }"_qs.arg(
                QLatin1String(c.size)));
        ASSERT_TRUE(view);
        QObject* button = view->rootObject();
        const QImage picture = view->grabWindow().convertToFormat(QImage::Format_RGB32);
        // The padding is in logical pixels but the picture is in device pixels: a padding of 12 at
        // a ratio of 2 skips 24 columns on each side.
        const int margin = int(button->property("leftPadding").toReal() * picture.devicePixelRatio());
        const double ink = inkCentre(picture, margin, color(button, "fillColor"), color(button, "labelColor"));
        // Dividing by 2.0 keeps the half of an odd height: 33 rows have their middle at 16.5, and
        // an ink centre from 16 to 17 passes.
        EXPECT_NEAR(ink, picture.height() / 2.0, 0.5)
            << "the label's capitals centre at row " << ink << " of " << picture.height() << " device pixels";
    }
}

TEST_F(ControlsTest, SpinnerStaysStillWithReduceMotion)
{
    // The round with motion shows that the spinner turns at all; otherwise one that never moved
    // would pass.
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduce motion" : "motion");
        Theme::shared().setReduceMotion(reduce);
        auto view = views.show(u"import Vantrop.Ui as Ui\nUi.Spinner {}"_qs);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->rootObject()->property("turning").toBool(), !reduce);
    }
}

// The expected colours are written out as numbers and not taken from `Palette`, so changing a
// brand colour there does not change what this test expects.
TEST_F(ControlsTest, SignInButtonColours)
{
    struct Case {
        const char* name;
        const char* brand;
        Appearance appearance;
        QColor text;
        QColor fill;
        QColor hover;
        QColor border;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"apple light", "Apple", Appearance::light, Qt::white, Qt::black, QColor(51, 51, 51), Qt::black},
             {"apple dark", "Apple", Appearance::dark, Qt::black, Qt::white, QColor(230, 230, 230), Qt::white},
             {"google light", "Google", Appearance::light, QColor(31, 31, 31), Qt::white, QColor(242, 242, 242),
              QColor(116, 119, 117)},
             {"google dark", "Google", Appearance::dark, QColor(227, 227, 227), QColor(19, 19, 20), QColor(35, 35, 36),
              QColor(142, 145, 143)},
         }) {
        SCOPED_TRACE(c.name);
        Theme::shared().setOverride(c.appearance);
        auto view = views.show(
            u"import Vantrop.Ui as Ui\nUi.BrandSignInButton { width: 240; brand: Ui.BrandSignInButton.%1; title: \"Sign in\" }"_qs
                .arg(QLatin1String(c.brand)));
        ASSERT_TRUE(view);
        QObject* button = view->rootObject();
        // `rgba()` keeps 8 bits a channel, so a colour stored as 0.1216 matches one given as 31 of
        // 255, although `QColor` holds slightly different 16-bit values for them.
        EXPECT_EQ(color(button, "textColor").rgba(), c.text.rgba());
        EXPECT_EQ(color(button, "restFill").rgba(), c.fill.rgba());
        // The hover colour is a property of its own, so it can be read without moving the pointer
        // over the button.
        EXPECT_EQ(color(button, "hoverFill").rgba(), c.hover.rgba());
        EXPECT_EQ(color(button, "borderColor").rgba(), c.border.rgba());
    }
}

} // namespace
