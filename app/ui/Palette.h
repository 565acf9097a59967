// The named colours of every window, each with a light and a dark value, and the card shadow.
#pragma once

#include "app/ui/Appearance.h"

#include <QColor>

#include <array>
#include <string_view>

namespace vantrop::Palette {

// Components in sRGB, each 0 to 1.
struct Rgba {
    double r = 0;
    double g = 0;
    double b = 0;
    // Opaque unless given, so a default Rgba is opaque black and not transparent.
    double a = 1;

    // The casts are explicit because fromRgbF takes floats. 0.0863, 0.102, 0.1294 comes out as 22,
    // 26, 33 on the 0 to 255 scale.
    QColor color() const { return QColor::fromRgbF(float(r), float(g), float(b), float(a)); }
    // Compares the stored doubles exactly, alpha included: accent and accentSoft differ although
    // their red, green and blue are the same.
    bool operator==(const Rgba&) const = default;
};

// One named colour: its light value, and its dark value for the dark appearances.
struct Color {
    Rgba light;
    Rgba dark;

    // The result is a plain QColor for the appearance passed in. It does not follow later changes,
    // so a caller that keeps it must resolve again when the appearance changes.
    QColor resolve(Appearance appearance) const { return (isDark(appearance) ? dark : light).color(); }
};

// In each entry the first braces are the light value and the second the dark one, as red, green,
// blue, alpha. Names that share a colour repeat its numbers instead of referring to each other, so
// a change to one shade has to be made in every entry that should keep matching it.
inline constexpr Color text{{0.0863, 0.102, 0.1294, 1}, {0.9216, 0.9333, 0.9529, 1}};
inline constexpr Color textSecondary{{0.3059, 0.3333, 0.3882, 1}, {0.6353, 0.6667, 0.7216, 1}};
// The same grey in both appearances: it has to stay readable on the light and on the dark
// surfaces, so test a new value against both.
inline constexpr Color textMuted{{0.4314, 0.4627, 0.5255, 1}, {0.4314, 0.4627, 0.5255, 1}};
inline constexpr Color accent{{0.1804, 0.3569, 1, 1}, {0.3529, 0.4902, 1, 1}};
// The accent's own red, green and blue with a low alpha, so what lies beneath shows through. Dark
// uses 0.18 against 0.1 in light; accentBorder is built the same way with 0.35 and 0.42.
inline constexpr Color accentSoft{{0.1804, 0.3569, 1, 0.1}, {0.3529, 0.4902, 1, 0.18}};
inline constexpr Color accentBorder{{0.1804, 0.3569, 1, 0.35}, {0.3529, 0.4902, 1, 0.42}};
inline constexpr Color focusBorder{{0.1804, 0.3569, 1, 1}, {0.3529, 0.4902, 1, 1}};
// In dark this is the very shade that text has in light (0.0863, 0.102, 0.1294).
inline constexpr Color window{{1, 1, 1, 1}, {0.0863, 0.102, 0.1294, 1}};
// Equal to window in light, where only a border or shadow sets a card apart; in dark it is a step
// lighter than window (0.1137 against 0.0863 in red).
inline constexpr Color card{{1, 1, 1, 1}, {0.1137, 0.1333, 0.1686, 1}};
inline constexpr Color border{{0.8784, 0.8902, 0.9176, 1}, {0.149, 0.1725, 0.2118, 1}};
inline constexpr Color borderStrong{{0.7961, 0.8157, 0.8549, 1}, {0.2235, 0.2549, 0.302, 1}};
// Slightly darker than window in both appearances: 0.9647 under 1 in light, 0.0588 under 0.0863 in
// dark.
inline constexpr Color subtle{{0.9647, 0.9686, 0.9765, 1}, {0.0588, 0.0745, 0.098, 1}};
// Darker than subtle in light (0.9294 against 0.9647) but lighter than it in dark (0.0706 against
// 0.0588), so the step changes direction with the appearance.
inline constexpr Color subtleActive{{0.9294, 0.9373, 0.9529, 1}, {0.0706, 0.0863, 0.1137, 1}};
// White in light, nearly black in dark. buttonPrimaryText has the same pair, over a primary fill
// that is lighter in dark.
inline constexpr Color selectedText{{1, 1, 1, 1}, {0.0471, 0.0588, 0.0784, 1}};
inline constexpr Color floating{{1, 1, 1, 1}, {0.1137, 0.1333, 0.1686, 1}};
inline constexpr Color floatingBorder{{0.8784, 0.8902, 0.9176, 1}, {0.149, 0.1725, 0.2118, 1}};
inline constexpr Color inputFill{{0.9647, 0.9686, 0.9765, 1}, {0.0588, 0.0745, 0.098, 1}};
inline constexpr Color inputBorder{{0.7961, 0.8157, 0.8549, 1}, {0.2235, 0.2549, 0.302, 1}};
inline constexpr Color inputText{{0.0863, 0.102, 0.1294, 1}, {0.9216, 0.9333, 0.9529, 1}};
inline constexpr Color placeholder{{0.4314, 0.4627, 0.5255, 1}, {0.4314, 0.4627, 0.5255, 1}};
inline constexpr Color error{{0.9412, 0.2667, 0.2196, 1}, {0.9412, 0.2667, 0.2196, 1}};
inline constexpr Color danger{{0.8157, 0.2039, 0.1647, 1}, {0.8157, 0.2039, 0.1647, 1}};
inline constexpr Color success{{0.0902, 0.5412, 0.3608, 1}, {0.1216, 0.6627, 0.4431, 1}};
// Stays at success's light green in both appearances, whereas success itself brightens in dark.
inline constexpr Color saved{{0.0902, 0.5412, 0.3608, 1}, {0.0902, 0.5412, 0.3608, 1}};
// An opaque pale green in light, but in dark success's green at alpha 0.18. The light one
// therefore hides what is beneath it and the dark one tints it; warningSoft and removedFill work
// the same way.
inline constexpr Color savedSoft{{0.8588, 0.9529, 0.9098, 1}, {0.1216, 0.6627, 0.4431, 0.18}};
inline constexpr Color warning{{0.8078, 0.5137, 0.0392, 1}, {0.8078, 0.5137, 0.0392, 1}};
inline constexpr Color warningSoft{{0.9882, 0.9333, 0.8039, 1}, {0.9608, 0.6196, 0.0431, 0.18}};
inline constexpr Color star{{0.9608, 0.6196, 0.0431, 1}, {0.9608, 0.6196, 0.0431, 1}};
inline constexpr Color buttonPrimary{{0.1804, 0.3569, 1, 1}, {0.3529, 0.4902, 1, 1}};
// Pressing darkens the fill in light and lightens it in dark, against the dark label used there.
inline constexpr Color buttonPrimaryPressed{{0.1176, 0.2706, 0.8588, 1}, {0.5137, 0.6275, 1, 1}};
inline constexpr Color buttonPrimaryText{{1, 1, 1, 1}, {0.0471, 0.0588, 0.0784, 1}};
// Has window's values in both appearances, so on a window the button is told apart by its border.
inline constexpr Color buttonSecondary{{1, 1, 1, 1}, {0.0863, 0.102, 0.1294, 1}};
inline constexpr Color buttonSecondaryPressed{{0.9647, 0.9686, 0.9765, 1}, {0.0588, 0.0745, 0.098, 1}};
inline constexpr Color buttonSecondaryBorder{{0.7961, 0.8157, 0.8549, 1}, {0.2235, 0.2549, 0.302, 1}};
inline constexpr Color buttonSecondaryText{{0.0863, 0.102, 0.1294, 1}, {0.9216, 0.9333, 0.9529, 1}};
inline constexpr Color deleteFill{{0.9412, 0.2667, 0.2196, 1}, {0.9412, 0.2667, 0.2196, 1}};
// The fill is error's red and this pressed shade is danger's, the same in both appearances, with a
// white label over both.
inline constexpr Color deleteFillPressed{{0.8157, 0.2039, 0.1647, 1}, {0.8157, 0.2039, 0.1647, 1}};
inline constexpr Color deleteText{{1, 1, 1, 1}, {1, 1, 1, 1}};
inline constexpr Color tabBar{{0.9647, 0.9686, 0.9765, 1}, {0.0588, 0.0745, 0.098, 1}};
inline constexpr Color tabSelected{{1, 1, 1, 1}, {0.1137, 0.1333, 0.1686, 1}};
inline constexpr Color tabSelectedText{{0.0863, 0.102, 0.1294, 1}, {0.9216, 0.9333, 0.9529, 1}};
inline constexpr Color tabText{{0.3059, 0.3333, 0.3882, 1}, {0.6353, 0.6667, 0.7216, 1}};
inline constexpr Color sectionFill{{0.9647, 0.9686, 0.9765, 1}, {0.0588, 0.0745, 0.098, 1}};
inline constexpr Color sectionBorder{{0.8784, 0.8902, 0.9176, 1}, {0.149, 0.1725, 0.2118, 1}};
inline constexpr Color sectionText{{0.3059, 0.3333, 0.3882, 1}, {0.6353, 0.6667, 0.7216, 1}};
inline constexpr Color resultAccent{{0.1804, 0.3569, 1, 1}, {0.3529, 0.4902, 1, 1}};
inline constexpr Color resultAccentSoft{{0.1804, 0.3569, 1, 0.1}, {0.3529, 0.4902, 1, 0.18}};
inline constexpr Color removedFill{{0.9922, 0.8902, 0.8824, 1}, {0.9412, 0.2667, 0.2196, 0.18}};
// Pale yellow even in dark, which is why markText keeps the dark text shade in both appearances:
// the usual light text of dark mode would be lost on it.
inline constexpr Color markFill{{1, 0.949, 0.8078, 1}, {1, 0.949, 0.8078, 1}};
inline constexpr Color markText{{0.0863, 0.102, 0.1294, 1}, {0.0863, 0.102, 0.1294, 1}};
// Follows window, not card: in dark it is 0.0863, 0.102, 0.1294 and so does not stand out from a
// window by its fill.
inline constexpr Color onboardingCard{{1, 1, 1, 1}, {0.0863, 0.102, 0.1294, 1}};
inline constexpr Color onboardingBorder{{0.8784, 0.8902, 0.9176, 1}, {0.149, 0.1725, 0.2118, 1}};
// Has to stay translucent, since the screens must show through; dark covers more, 0.6 against
// 0.45.
inline constexpr Color screenshotDim{{0.0471, 0.0588, 0.0784, 0.45}, {0, 0, 0, 0.6}};
// The sign-in buttons in the providers' own colours (their rules give them in 8-bit sRGB).
constexpr double byte(int value)
{
    // The .0 keeps this from being an integer division, which would give 0 for every value below
    // 255. 31 becomes about 0.1216 and 255 exactly 1; the range is not checked.
    return value / 255.0;
}
inline constexpr Color googleSignInText{{byte(31), byte(31), byte(31), 1}, {byte(227), byte(227), byte(227), 1}};
inline constexpr Color googleSignInFill{{byte(255), byte(255), byte(255), 1}, {byte(19), byte(19), byte(20), 1}};
// Hover darkens the light fill (255 to 242) and lightens the dark one (19 to 35).
inline constexpr Color googleSignInHover{{byte(242), byte(242), byte(242), 1}, {byte(35), byte(35), byte(36), 1}};
inline constexpr Color googleSignInBorder{{byte(116), byte(119), byte(117), 1}, {byte(142), byte(145), byte(143), 1}};
inline constexpr Color appleSignInText{{byte(255), byte(255), byte(255), 1}, {byte(0), byte(0), byte(0), 1}};
// Inverted against the appearance: a black button in light and a white one in dark. The text is
// the opposite in each, so fill and text must be changed together.
inline constexpr Color appleSignInFill{{byte(0), byte(0), byte(0), 1}, {byte(255), byte(255), byte(255), 1}};
inline constexpr Color appleSignInHover{{byte(51), byte(51), byte(51), 1}, {byte(230), byte(230), byte(230), 1}};

// The shadow that cards cast: offset (x, y), blur, and its colours; views use radius blur / 2.
struct Shadow {
    double x = 0;
    double y = 0;
    double blur = 0;
    Rgba light;
    Rgba dark;

    // Picks by isDark() just as Color does, but the geometry has no dark variant: x, y and blur
    // are the same in both appearances.
    QColor resolve(Appearance appearance) const { return (isDark(appearance) ? dark : light).color(); }
};

// Cast 8 down with no sideways shift; a blur of 24 means a radius of 12 for views. Dark needs a
// far stronger shadow to be seen, alpha 0.6 against 0.1.
inline constexpr Shadow cardShadow{0, 8, 24, {0.0784, 0.102, 0.1569, 0.1}, {0, 0, 0, 0.6}};

// Pairs a name with the address of its constant. The constants are inline variables, so each has
// one address in the whole program and the pointers stay valid throughout. The table's size is
// written out: a new colour needs a new entry and a larger count. Too many entries do not compile,
// while too few leave empty names with null pointers at the end.
struct Member {
    std::string_view name;
    const Color* color;
};

// Every member in the order above, by name.
inline constexpr std::array<Member, 60> members{{
    {"text", &text},
    {"textSecondary", &textSecondary},
    {"textMuted", &textMuted},
    {"accent", &accent},
    {"accentSoft", &accentSoft},
    {"accentBorder", &accentBorder},
    {"focusBorder", &focusBorder},
    {"window", &window},
    {"card", &card},
    {"border", &border},
    {"borderStrong", &borderStrong},
    {"subtle", &subtle},
    {"subtleActive", &subtleActive},
    {"selectedText", &selectedText},
    {"floating", &floating},
    {"floatingBorder", &floatingBorder},
    {"inputFill", &inputFill},
    {"inputBorder", &inputBorder},
    {"inputText", &inputText},
    {"placeholder", &placeholder},
    {"error", &error},
    {"danger", &danger},
    {"success", &success},
    {"saved", &saved},
    {"savedSoft", &savedSoft},
    {"warning", &warning},
    {"warningSoft", &warningSoft},
    {"star", &star},
    {"buttonPrimary", &buttonPrimary},
    {"buttonPrimaryPressed", &buttonPrimaryPressed},
    {"buttonPrimaryText", &buttonPrimaryText},
    {"buttonSecondary", &buttonSecondary},
    {"buttonSecondaryPressed", &buttonSecondaryPressed},
    {"buttonSecondaryBorder", &buttonSecondaryBorder},
    {"buttonSecondaryText", &buttonSecondaryText},
    {"deleteFill", &deleteFill},
    {"deleteFillPressed", &deleteFillPressed},
    {"deleteText", &deleteText},
    {"tabBar", &tabBar},
    {"tabSelected", &tabSelected},
    {"tabSelectedText", &tabSelectedText},
    {"tabText", &tabText},
    {"sectionFill", &sectionFill},
    {"sectionBorder", &sectionBorder},
    {"sectionText", &sectionText},
    {"resultAccent", &resultAccent},
    {"resultAccentSoft", &resultAccentSoft},
    {"removedFill", &removedFill},
    {"markFill", &markFill},
    {"markText", &markText},
    {"onboardingCard", &onboardingCard},
    {"onboardingBorder", &onboardingBorder},
    {"screenshotDim", &screenshotDim},
    {"googleSignInText", &googleSignInText},
    {"googleSignInFill", &googleSignInFill},
    {"googleSignInHover", &googleSignInHover},
    {"googleSignInBorder", &googleSignInBorder},
    {"appleSignInText", &appleSignInText},
    {"appleSignInFill", &appleSignInFill},
    {"appleSignInHover", &appleSignInHover},
}};

} // namespace vantrop::Palette
