#include "app/ui/Palette.h"
#include "app/ui/Appearance.h"
#include "app/ui/PaletteObject.h"

#include "support/FakeDesktopSettings.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

using namespace vantrop;

namespace {

struct Case {
    const char* name;
    Palette::Rgba light;
    Palette::Rgba dark;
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
    {"buttonPrimary", {0.1804, 0.3569, 1, 1}, {0.3529, 0.4902, 1, 1}},
    {"buttonPrimaryPressed", {0.1176, 0.2706, 0.8588, 1}, {0.5137, 0.6275, 1, 1}},
    {"buttonPrimaryText", {1, 1, 1, 1}, {0.0471, 0.0588, 0.0784, 1}},
    {"buttonSecondary", {1, 1, 1, 1}, {0.0863, 0.102, 0.1294, 1}},
    {"buttonSecondaryPressed", {0.9647, 0.9686, 0.9765, 1}, {0.0588, 0.0745, 0.098, 1}},
    {"buttonSecondaryBorder", {0.7961, 0.8157, 0.8549, 1}, {0.2235, 0.2549, 0.302, 1}},
    {"buttonSecondaryText", {0.0863, 0.102, 0.1294, 1}, {0.9216, 0.9333, 0.9529, 1}},
    {"deleteFill", {0.9412, 0.2667, 0.2196, 1}, {0.9412, 0.2667, 0.2196, 1}},
    {"deleteFillPressed", {0.8157, 0.2039, 0.1647, 1}, {0.8157, 0.2039, 0.1647, 1}},
    {"deleteText", {1, 1, 1, 1}, {1, 1, 1, 1}},
    {"tabBar", {0.9647, 0.9686, 0.9765, 1}, {0.0588, 0.0745, 0.098, 1}},
    {"tabSelected", {1, 1, 1, 1}, {0.1137, 0.1333, 0.1686, 1}},
    {"tabSelectedText", {0.0863, 0.102, 0.1294, 1}, {0.9216, 0.9333, 0.9529, 1}},
    {"tabText", {0.3059, 0.3333, 0.3882, 1}, {0.6353, 0.6667, 0.7216, 1}},
    {"sectionFill", {0.9647, 0.9686, 0.9765, 1}, {0.0588, 0.0745, 0.098, 1}},
    {"sectionBorder", {0.8784, 0.8902, 0.9176, 1}, {0.149, 0.1725, 0.2118, 1}},
    {"sectionText", {0.3059, 0.3333, 0.3882, 1}, {0.6353, 0.6667, 0.7216, 1}},
    {"resultAccent", {0.1804, 0.3569, 1, 1}, {0.3529, 0.4902, 1, 1}},
    {"resultAccentSoft", {0.1804, 0.3569, 1, 0.1}, {0.3529, 0.4902, 1, 0.18}},
    {"removedFill", {0.9922, 0.8902, 0.8824, 1}, {0.9412, 0.2667, 0.2196, 0.18}},
    {"markFill", {1, 0.949, 0.8078, 1}, {1, 0.949, 0.8078, 1}},
    {"markText", {0.0863, 0.102, 0.1294, 1}, {0.0863, 0.102, 0.1294, 1}},
    {"onboardingCard", {1, 1, 1, 1}, {0.0863, 0.102, 0.1294, 1}},
    {"onboardingBorder", {0.8784, 0.8902, 0.9176, 1}, {0.149, 0.1725, 0.2118, 1}},
    {"screenshotDim", {0.0471, 0.0588, 0.0784, 0.45}, {0, 0, 0, 0.6}},
    {"googleSignInText", {0.1216, 0.1216, 0.1216, 1}, {0.8902, 0.8902, 0.8902, 1}},
    {"googleSignInFill", {1.0000, 1.0000, 1.0000, 1}, {0.0745, 0.0745, 0.0784, 1}},
    {"googleSignInHover", {0.9490, 0.9490, 0.9490, 1}, {0.1373, 0.1373, 0.1412, 1}},
    {"googleSignInBorder", {0.4549, 0.4667, 0.4588, 1}, {0.5569, 0.5686, 0.5608, 1}},
    {"appleSignInText", {1.0000, 1.0000, 1.0000, 1}, {0.0000, 0.0000, 0.0000, 1}},
    {"appleSignInFill", {0.0000, 0.0000, 0.0000, 1}, {1.0000, 1.0000, 1.0000, 1}},
    {"appleSignInHover", {0.2000, 0.2000, 0.2000, 1}, {0.9020, 0.9020, 0.9020, 1}},
};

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
    ASSERT_EQ(std::size(cases), Palette::members.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto member = std::find_if(Palette::members.begin(), Palette::members.end(),
                                         [&](const Palette::Member& m) { return m.name == c.name; });
        ASSERT_NE(member, Palette::members.end());
        expectColor(member->color->resolve(Appearance::light), c.light);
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
    expectColor(Palette::cardShadow.resolve(Appearance::highContrastDark), {0, 0, 0, 0.6});
}

// The QML singleton: one property per member, following Theme, notifying only when dark and light swap.
class PaletteObjectTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        Theme::shared().setOverride(std::nullopt);
        Theme::shared().setDesktopAppearance(Appearance::light);
    }
};

TEST_F(PaletteObjectTest, PropertiesFollowTheAppearance)
{
    PaletteObject& palette = *PaletteObject::create(nullptr, nullptr);
    QSignalSpy changed(&palette, &PaletteObject::changed);
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        Theme::shared().setOverride(appearance);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const QVariant value = palette.property(c.name);
            ASSERT_TRUE(value.isValid());
            expectColor(value.value<QColor>(), isDark(appearance) ? c.dark : c.light);
        }
    }
    EXPECT_EQ(changed.count(), 1);
    expectColor(palette.shadowColor(), {0, 0, 0, 0.6});
    expectColor(palette.shadowLightColor(), {0.0784, 0.102, 0.1569, 0.1});
    EXPECT_EQ(palette.shadowRadius(), 12);
}

TEST_F(PaletteObjectTest, DesktopPreferenceUnlessTheUserChose)
{
    test::FakeDesktopSettings desktop;
    Theme& theme = Theme::shared();
    QSignalSpy appearance(&theme, &Theme::appearanceChanged);
    QSignalSpy motion(&theme, &Theme::reduceMotionChanged);
    theme.follow(desktop);
    EXPECT_FALSE(theme.dark());

    desktop.setColorScheme(platform::ColorScheme::preferDark);
    EXPECT_TRUE(theme.dark());
    theme.setOverride(Appearance::light);
    EXPECT_FALSE(theme.dark());
    desktop.setColorScheme(platform::ColorScheme::noPreference);
    desktop.setColorScheme(platform::ColorScheme::preferDark);
    EXPECT_FALSE(theme.dark()); // the user's choice holds
    theme.setOverride(std::nullopt);
    EXPECT_TRUE(theme.dark());
    EXPECT_EQ(appearance.count(), 3);

    desktop.setAnimationsEnabled(false);
    EXPECT_TRUE(theme.reduceMotion());
    desktop.setAnimationsEnabled(true);
    EXPECT_FALSE(theme.reduceMotion());
    EXPECT_EQ(motion.count(), 2);
}

} // namespace
