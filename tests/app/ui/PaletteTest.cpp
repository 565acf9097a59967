/*
 * Holds the expected light and dark colours in one table and checks them twice: directly on the
 * members of `Palette`, and as QML reads them through `PaletteObject`. A row finds its member by
 * name and its QML property by the dotted path, or by the name when it has no path. The later
 * tests switch the shared `Theme`, by override and through a fake desktop, and count the change
 * signals. Those counts assume a light start, which the fixture restores after each test.
 */
#include "app/ui/Palette.h"
#include "app/ui/Appearance.h"
#include "app/ui/PaletteObject.h"

#include "support/FakeDesktopSettings.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

using namespace vantrop;

namespace {

// One row of the table. Channels run from 0 to 1 with alpha last, so the 0.18 that ends the dark
// `accentSoft` is its opacity. A new palette member needs a row here, or the count check in the
// first test fails.
struct Case {
    const char* name;
    Palette::Rgba light;
    Palette::Rgba dark;
    const char* path = nullptr; // where QML reads it, when not `Palette.<name>`: a component's set
};

// The members with their light and dark components, as the design's table gives them.
const Case cases[] = {
    {"text", {0.0863, 0.102, 0.1294, 1}, {0.9216, 0.9333, 0.9529, 1}},
    {"textSecondary", {0.3059, 0.3333, 0.3882, 1}, {0.6353, 0.6667, 0.7216, 1}},
    {"textMuted", {0.4314, 0.4627, 0.5255, 1}, {0.4314, 0.4627, 0.5255, 1}},
    {"accent", {0.1804, 0.3569, 1, 1}, {0.3529, 0.4902, 1, 1}},
    {"accentSoft", {0.1804, 0.3569, 1, 0.1}, {0.3529, 0.4902, 1, 0.18}},
    {"accentBorder", {0.1804, 0.3569, 1, 0.35}, {0.3529, 0.4902, 1, 0.42}},
    {"focusBorder", {0.1804, 0.3569, 1, 1}, {0.3529, 0.4902, 1, 1}},
    {"window", {1, 1, 1, 1}, {0.0863, 0.102, 0.1294, 1}},
    {"card", {1, 1, 1, 1}, {0.1137, 0.1333, 0.1686, 1}},
    {"border", {0.8784, 0.8902, 0.9176, 1}, {0.149, 0.1725, 0.2118, 1}},
    {"borderStrong", {0.7961, 0.8157, 0.8549, 1}, {0.2235, 0.2549, 0.302, 1}},
    {"subtle", {0.9647, 0.9686, 0.9765, 1}, {0.0588, 0.0745, 0.098, 1}},
    {"subtleActive", {0.9294, 0.9373, 0.9529, 1}, {0.0706, 0.0863, 0.1137, 1}},
    {"selectedText", {1, 1, 1, 1}, {0.0471, 0.0588, 0.0784, 1}},
    {"floating", {1, 1, 1, 1}, {0.1137, 0.1333, 0.1686, 1}},
    {"floatingBorder", {0.8784, 0.8902, 0.9176, 1}, {0.149, 0.1725, 0.2118, 1}},
    {"inputFill", {0.9647, 0.9686, 0.9765, 1}, {0.0588, 0.0745, 0.098, 1}},
    {"inputBorder", {0.7961, 0.8157, 0.8549, 1}, {0.2235, 0.2549, 0.302, 1}},
    {"inputText", {0.0863, 0.102, 0.1294, 1}, {0.9216, 0.9333, 0.9529, 1}},
    {"placeholder", {0.4314, 0.4627, 0.5255, 1}, {0.4314, 0.4627, 0.5255, 1}},
    {"error", {0.9412, 0.2667, 0.2196, 1}, {0.9412, 0.2667, 0.2196, 1}},
    {"danger", {0.8157, 0.2039, 0.1647, 1}, {0.8157, 0.2039, 0.1647, 1}},
    {"success", {0.0902, 0.5412, 0.3608, 1}, {0.1216, 0.6627, 0.4431, 1}},
    {"saved", {0.0902, 0.5412, 0.3608, 1}, {0.0902, 0.5412, 0.3608, 1}},
    {"savedSoft", {0.8588, 0.9529, 0.9098, 1}, {0.1216, 0.6627, 0.4431, 0.18}},
    {"warning", {0.8078, 0.5137, 0.0392, 1}, {0.8078, 0.5137, 0.0392, 1}},
    {"warningSoft", {0.9882, 0.9333, 0.8039, 1}, {0.9608, 0.6196, 0.0431, 0.18}},
    {"star", {0.9608, 0.6196, 0.0431, 1}, {0.9608, 0.6196, 0.0431, 1}},
    {"buttonPrimary", {0.1804, 0.3569, 1, 1}, {0.3529, 0.4902, 1, 1}, "button.primary"},
    {"buttonPrimaryPressed", {0.1176, 0.2706, 0.8588, 1}, {0.5137, 0.6275, 1, 1}, "button.primaryPressed"},
    {"buttonPrimaryText", {1, 1, 1, 1}, {0.0471, 0.0588, 0.0784, 1}, "button.primaryText"},
    {"buttonSecondary", {1, 1, 1, 1}, {0.0863, 0.102, 0.1294, 1}, "button.secondary"},
    {"buttonSecondaryPressed", {0.9647, 0.9686, 0.9765, 1}, {0.0588, 0.0745, 0.098, 1}, "button.secondaryPressed"},
    {"buttonSecondaryBorder", {0.7961, 0.8157, 0.8549, 1}, {0.2235, 0.2549, 0.302, 1}, "button.secondaryBorder"},
    {"buttonSecondaryText", {0.0863, 0.102, 0.1294, 1}, {0.9216, 0.9333, 0.9529, 1}, "button.secondaryText"},
    {"deleteFill", {0.9412, 0.2667, 0.2196, 1}, {0.9412, 0.2667, 0.2196, 1}, "button.deleteFill"},
    {"deleteFillPressed", {0.8157, 0.2039, 0.1647, 1}, {0.8157, 0.2039, 0.1647, 1}, "button.deleteFillPressed"},
    {"deleteText", {1, 1, 1, 1}, {1, 1, 1, 1}, "button.deleteText"},
    {"tabBar", {0.9647, 0.9686, 0.9765, 1}, {0.0588, 0.0745, 0.098, 1}, "tab.bar"},
    {"tabSelected", {1, 1, 1, 1}, {0.1137, 0.1333, 0.1686, 1}, "tab.selected"},
    {"tabSelectedText", {0.0863, 0.102, 0.1294, 1}, {0.9216, 0.9333, 0.9529, 1}, "tab.selectedText"},
    {"tabText", {0.3059, 0.3333, 0.3882, 1}, {0.6353, 0.6667, 0.7216, 1}, "tab.text"},
    {"sectionFill", {0.9647, 0.9686, 0.9765, 1}, {0.0588, 0.0745, 0.098, 1}, "section.fill"},
    {"sectionBorder", {0.8784, 0.8902, 0.9176, 1}, {0.149, 0.1725, 0.2118, 1}, "section.border"},
    {"sectionText", {0.3059, 0.3333, 0.3882, 1}, {0.6353, 0.6667, 0.7216, 1}, "section.text"},
    {"resultAccent", {0.1804, 0.3569, 1, 1}, {0.3529, 0.4902, 1, 1}, "result.accent"},
    {"resultAccentSoft", {0.1804, 0.3569, 1, 0.1}, {0.3529, 0.4902, 1, 0.18}, "result.accentSoft"},
    {"removedFill", {0.9922, 0.8902, 0.8824, 1}, {0.9412, 0.2667, 0.2196, 0.18}, "result.removedFill"},
    {"markFill", {1, 0.949, 0.8078, 1}, {1, 0.949, 0.8078, 1}, "result.markFill"},
    {"markText", {0.0863, 0.102, 0.1294, 1}, {0.0863, 0.102, 0.1294, 1}, "result.markText"},
    {"onboardingCard", {1, 1, 1, 1}, {0.0863, 0.102, 0.1294, 1}, "onboarding.card"},
    {"onboardingBorder", {0.8784, 0.8902, 0.9176, 1}, {0.149, 0.1725, 0.2118, 1}, "onboarding.border"},
    {"screenshotDim", {0.0471, 0.0588, 0.0784, 0.45}, {0, 0, 0, 0.6}, "screenshot.dim"},
    {"googleSignInText", {0.1216, 0.1216, 0.1216, 1}, {0.8902, 0.8902, 0.8902, 1}, "signIn.googleText"},
    {"googleSignInFill", {1.0000, 1.0000, 1.0000, 1}, {0.0745, 0.0745, 0.0784, 1}, "signIn.googleFill"},
    {"googleSignInHover", {0.9490, 0.9490, 0.9490, 1}, {0.1373, 0.1373, 0.1412, 1}, "signIn.googleHover"},
    {"googleSignInBorder", {0.4549, 0.4667, 0.4588, 1}, {0.5569, 0.5686, 0.5608, 1}, "signIn.googleBorder"},
    {"appleSignInText", {1.0000, 1.0000, 1.0000, 1}, {0.0000, 0.0000, 0.0000, 1}, "signIn.appleText"},
    {"appleSignInFill", {0.0000, 0.0000, 0.0000, 1}, {1.0000, 1.0000, 1.0000, 1}, "signIn.appleFill"},
    {"appleSignInHover", {0.2000, 0.2000, 0.2000, 1}, {0.9020, 0.9020, 0.9020, 1}, "signIn.appleHover"},
};

// The tolerance covers the rounding on both sides: a 16-bit step is about 0.000015, well below
// 0.0001, while the next 8-bit shade is about 0.0039 away and fails.
void expectColor(const QColor& color, const Palette::Rgba& want)
{
    // QColor keeps 16 bits a channel; the table's values have four decimals.
    EXPECT_NEAR(color.redF(), want.r, 1e-4);
    EXPECT_NEAR(color.greenF(), want.g, 1e-4);
    EXPECT_NEAR(color.blueF(), want.b, 1e-4);
    EXPECT_NEAR(color.alphaF(), want.a, 1e-4);
}

TEST(Palette, EveryMemberResolvesToItsLightAndDarkValue)
{
    // The loop goes through the table and not through the palette, so a member without a row would
    // be missed there; comparing the counts catches it.
    ASSERT_EQ(std::size(cases), Palette::members.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Members are found by name, so the table need not keep the order of `Palette::members`.
        const auto member = std::find_if(Palette::members.begin(), Palette::members.end(),
                                         [&](const Palette::Member& m) { return m.name == c.name; });
        ASSERT_NE(member, Palette::members.end());
        expectColor(member->color->resolve(Appearance::light), c.light);
        // The high-contrast appearances have no colours of their own: they resolve to the same
        // values as plain light and dark.
        expectColor(member->color->resolve(Appearance::highContrastLight), c.light);
        expectColor(member->color->resolve(Appearance::dark), c.dark);
        expectColor(member->color->resolve(Appearance::highContrastDark), c.dark);
    }
}

TEST(Palette, CardShadow)
{
    EXPECT_EQ(Palette::cardShadow.x, 0);
    EXPECT_EQ(Palette::cardShadow.y, 8);
    EXPECT_EQ(Palette::cardShadow.blur, 24);
    expectColor(Palette::cardShadow.resolve(Appearance::light), {0.0784, 0.102, 0.1569, 0.1});
    // The high-contrast dark appearance stands for the dark side here, which also covers its
    // mapping to the dark value.
    expectColor(Palette::cardShadow.resolve(Appearance::highContrastDark), {0, 0, 0, 0.6});
}

// The QML singleton: the general members as its own properties, each component's in a set of its own, following
// Theme and notifying only when dark and light swap.
class PaletteObjectTest : public ::testing::Test {
protected:
    // Both sources of the appearance are reset, because `Theme` remembers the desktop's preference
    // behind an override. Clearing the override alone could leave the next test starting dark, and
    // its signal counts would be off.
    void TearDown() override
    {
        Theme::shared().setOverride(std::nullopt);
        Theme::shared().setDesktopAppearance(Appearance::light);
    }

    // Calls the factory function of the QML singleton directly, without an engine. The fixture
    // only refers to the object and does not delete it.
    PaletteObject& palette = *PaletteObject::create(nullptr, nullptr);

    // The object that holds a member as QML reads it (`button.primary`: the palette's `button` set) and the name.
    std::pair<QObject*, QByteArray> owner(const Case& c)
    {
        const QList<QByteArray> path = QByteArray(c.path ? c.path : c.name).split('.');
        QObject* object = &palette;
        // Walks all parts but the last, which names the property itself. `button.primary` takes
        // one step, to the `button` set, and returns it with `primary`; `text` takes none and
        // stays on the palette. A part that holds no object ends the walk with null, which the
        // caller checks.
        for (qsizetype i = 0; object && i + 1 < path.size(); ++i)
            object = object->property(path[i].constData()).value<QObject*>();
        return {object, path.last()};
    }
};

TEST_F(PaletteObjectTest, PropertiesFollowTheAppearance)
{
    // The spies are held by pointer because a `QSignalSpy` can be neither copied nor moved. They
    // are all in place before the first override, so no change is missed.
    std::map<QObject*, std::unique_ptr<QSignalSpy>> changed;
    for (const Case& c : cases) {
        QObject* object = owner(c).first;
        ASSERT_TRUE(object) << c.name;
        // Many rows share an owner, and each owner gets one spy.
        if (!changed.contains(object))
            changed.emplace(object, std::make_unique<QSignalSpy>(object, SIGNAL(changed())));
    }
    EXPECT_EQ(changed.size(), 8u); // the palette and its component sets
    // Light comes first on purpose: the theme is light already, so that round must not notify, and
    // the switch to dark is the single change counted below.
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        Theme::shared().setOverride(appearance);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path ? c.path : c.name);
            const auto [object, name] = owner(c);
            const QVariant value = object->property(name.constData());
            ASSERT_TRUE(value.isValid());
            expectColor(value.value<QColor>(), isDark(appearance) ? c.dark : c.light);
        }
    }
    for (const auto& [object, spy] : changed) {
        SCOPED_TRACE(object->metaObject()->className());
        // One signal for the swap, however many colours the object holds: a signal per property
        // would give a higher count.
        EXPECT_EQ(spy->count(), 1);
    }
    QObject* shadow = palette.property("shadow").value<QObject*>();
    ASSERT_TRUE(shadow);
    // Created while the theme is dark, so it counts only the switch back to light further down.
    QSignalSpy shadowChanged(shadow, SIGNAL(changed()));
    expectColor(shadow->property("color").value<QColor>(), {0, 0, 0, 0.6});
    // `lightColor` keeps the light value while the theme is dark, whereas `color` follows the
    // theme.
    expectColor(shadow->property("lightColor").value<QColor>(), {0.0784, 0.102, 0.1569, 0.1});
    // Half of the blur of 24 that `Palette::cardShadow` has.
    EXPECT_EQ(shadow->property("radius").toReal(), 12);
    EXPECT_EQ(shadow->property("y").toReal(), 8);
    Theme::shared().setOverride(Appearance::light);
    expectColor(shadow->property("color").value<QColor>(), {0.0784, 0.102, 0.1569, 0.1});
    EXPECT_EQ(shadowChanged.count(), 1);
}

TEST_F(PaletteObjectTest, DesktopPreferenceUnlessTheUserChose)
{
    test::FakeDesktopSettings desktop;
    Theme& theme = Theme::shared();
    // The spies are connected before `follow`, so a needless signal while taking over the
    // desktop's settings would be counted too.
    QSignalSpy appearance(&theme, &Theme::appearanceChanged);
    QSignalSpy motion(&theme, &Theme::reduceMotionChanged);
    theme.follow(desktop);
    EXPECT_FALSE(theme.dark());

    desktop.setColorScheme(platform::ColorScheme::preferDark);
    EXPECT_TRUE(theme.dark());
    theme.setOverride(Appearance::light);
    EXPECT_FALSE(theme.dark());
    // Going through `noPreference` makes the desktop report two real changes while the override is
    // set; setting `preferDark` again at once would have changed nothing.
    desktop.setColorScheme(platform::ColorScheme::noPreference);
    desktop.setColorScheme(platform::ColorScheme::preferDark);
    EXPECT_FALSE(theme.dark()); // the user's choice holds
    theme.setOverride(std::nullopt);
    // The desktop reports nothing new here: the theme has kept its last preference, dark, and
    // returns to it when the override goes.
    EXPECT_TRUE(theme.dark());
    // The three changes are dark from the desktop, light from the override, and dark again once it
    // is cleared. What the desktop reported under the override changed nothing visible and sent no
    // signal.
    EXPECT_EQ(appearance.count(), 3);

    desktop.setAnimationsEnabled(false);
    EXPECT_TRUE(theme.reduceMotion());
    desktop.setAnimationsEnabled(true);
    EXPECT_FALSE(theme.reduceMotion());
    // One signal for turning the animations off and one for turning them on again. The setting is
    // inverted on its way: animations off means reduced motion on.
    EXPECT_EQ(motion.count(), 2);
}

} // namespace
