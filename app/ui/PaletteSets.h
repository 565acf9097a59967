// The palette's colour sets: one small object per component, each a CONSTANT property of the `Palette` singleton.
#pragma once

#include "app/ui/Palette.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

// What every set shares: its colours resolve against Theme's appearance, and `changed` follows it.
class ColorSet : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
public:
    // Subscribes to Theme as part of construction. The sets inherit this constructor with `using`,
    // so each of them follows the appearance without code of its own; a set that writes its own
    // constructor must still call this one. A parent, when given, deletes the set with itself.
    explicit ColorSet(QObject* parent = nullptr);

Q_SIGNALS:
    // One signal without arguments serves all the colours of a set, so an appearance change makes
    // bindings to each of them run again, even for a colour whose light and dark values are equal.
    void changed();

protected:
    // Static because the set holds no state: the appearance comes from Theme on every call. A
    // getter must go through here and not read `light` or `dark` directly, or its colour would
    // stay put when `changed` arrives.
    static QColor resolve(const Palette::Color& color);
};

// The push buttons' fills, borders and labels (`Palette.button.primary`, ...), the delete button's among them.
class ButtonColors : public ColorSet {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a set of the palette")
    Q_PROPERTY(QColor primary READ primary NOTIFY changed FINAL)
    Q_PROPERTY(QColor primaryPressed READ primaryPressed NOTIFY changed FINAL)
    Q_PROPERTY(QColor primaryText READ primaryText NOTIFY changed FINAL)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changed FINAL)
    Q_PROPERTY(QColor secondaryPressed READ secondaryPressed NOTIFY changed FINAL)
    Q_PROPERTY(QColor secondaryBorder READ secondaryBorder NOTIFY changed FINAL)
    Q_PROPERTY(QColor secondaryText READ secondaryText NOTIFY changed FINAL)
    Q_PROPERTY(QColor deleteFill READ deleteFill NOTIFY changed FINAL)
    Q_PROPERTY(QColor deleteFillPressed READ deleteFillPressed NOTIFY changed FINAL)
    Q_PROPERTY(QColor deleteText READ deleteText NOTIFY changed FINAL)
public:
    using ColorSet::ColorSet;

    // The names drop the `button` prefix that the constants have, as QML already reads them
    // through `Palette.button`. Only the three delete colours keep their full names.
    QColor primary() const { return resolve(Palette::buttonPrimary); }
    // Darker than primary() in light and lighter in dark, so a view should take this colour and
    // not derive a pressed shade by darkening.
    QColor primaryPressed() const { return resolve(Palette::buttonPrimaryPressed); }
    QColor primaryText() const { return resolve(Palette::buttonPrimaryText); }
    // The same as the window's colour in both appearances, so secondaryBorder() is what outlines
    // the button there.
    QColor secondary() const { return resolve(Palette::buttonSecondary); }
    QColor secondaryPressed() const { return resolve(Palette::buttonSecondaryPressed); }
    QColor secondaryBorder() const { return resolve(Palette::buttonSecondaryBorder); }
    QColor secondaryText() const { return resolve(Palette::buttonSecondaryText); }
    // This fill, its pressed shade and the white label do not vary with the appearance.
    QColor deleteFill() const { return resolve(Palette::deleteFill); }
    QColor deleteFillPressed() const { return resolve(Palette::deleteFillPressed); }
    QColor deleteText() const { return resolve(Palette::deleteText); }
};

// The tab bar and its tabs (`Palette.tab.bar`, ...).
class TabColors : public ColorSet {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a set of the palette")
    Q_PROPERTY(QColor bar READ bar NOTIFY changed FINAL)
    Q_PROPERTY(QColor selected READ selected NOTIFY changed FINAL)
    Q_PROPERTY(QColor selectedText READ selectedText NOTIFY changed FINAL)
    Q_PROPERTY(QColor text READ text NOTIFY changed FINAL)
public:
    using ColorSet::ColorSet;

    // The bar is darker than the selected tab in both appearances: 0.9647 against 1 in light,
    // 0.0588 against 0.1137 in dark. The selected tab therefore looks raised without a border.
    QColor bar() const { return resolve(Palette::tabBar); }
    QColor selected() const { return resolve(Palette::tabSelected); }
    QColor selectedText() const { return resolve(Palette::tabSelectedText); }
    // For tabs that are not selected: the secondary text shade, weaker than selectedText() in both
    // appearances.
    QColor text() const { return resolve(Palette::tabText); }
};

// The settings' sections (`Palette.section.fill`, ...).
class SectionColors : public ColorSet {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a set of the palette")
    Q_PROPERTY(QColor fill READ fill NOTIFY changed FINAL)
    Q_PROPERTY(QColor border READ border NOTIFY changed FINAL)
    Q_PROPERTY(QColor text READ text NOTIFY changed FINAL)
public:
    using ColorSet::ColorSet;

    // Matches the palette's subtle, with border() and text() matching its border and
    // textSecondary, each from a separate constant.
    QColor fill() const { return resolve(Palette::sectionFill); }
    QColor border() const { return resolve(Palette::sectionBorder); }
    QColor text() const { return resolve(Palette::sectionText); }
};

// A checked text's result: its accent and the marks of removed and changed words (`Palette.result.markFill`, ...).
class ResultColors : public ColorSet {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a set of the palette")
    Q_PROPERTY(QColor accent READ accent NOTIFY changed FINAL)
    Q_PROPERTY(QColor accentSoft READ accentSoft NOTIFY changed FINAL)
    Q_PROPERTY(QColor removedFill READ removedFill NOTIFY changed FINAL)
    Q_PROPERTY(QColor markFill READ markFill NOTIFY changed FINAL)
    Q_PROPERTY(QColor markText READ markText NOTIFY changed FINAL)
public:
    using ColorSet::ColorSet;

    // Hides nothing of the palette's own accent: `Palette.accent` and `Palette.result.accent` are
    // separate properties over separate constants that hold equal values.
    QColor accent() const { return resolve(Palette::resultAccent); }
    QColor accentSoft() const { return resolve(Palette::resultAccentSoft); }
    // An opaque pink in light, but in dark a red at alpha 0.18 that lets the surface behind it
    // show. A view must not draw it twice over the same spot, or the dark tint doubles up.
    QColor removedFill() const { return resolve(Palette::removedFill); }
    QColor markFill() const { return resolve(Palette::markFill); }
    // Meant to lie on markFill(), which stays pale in dark mode too. Pairing that fill with
    // `Palette.text` would put near-white text on pale yellow there.
    QColor markText() const { return resolve(Palette::markText); }
};

// The onboarding window's card (`Palette.onboarding.card`, `Palette.onboarding.border`).
class OnboardingColors : public ColorSet {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a set of the palette")
    Q_PROPERTY(QColor card READ card NOTIFY changed FINAL)
    Q_PROPERTY(QColor border READ border NOTIFY changed FINAL)
public:
    using ColorSet::ColorSet;

    // Takes the window's shade and not that of `Palette.card`, which is lighter in dark.
    QColor card() const { return resolve(Palette::onboardingCard); }
    QColor border() const { return resolve(Palette::onboardingBorder); }
};

// The screenshot overlay: the dim over the screens outside the selection (`Palette.screenshot.dim`).
class ScreenshotColors : public ColorSet {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a set of the palette")
    Q_PROPERTY(QColor dim READ dim NOTIFY changed FINAL)
public:
    using ColorSet::ColorSet;

    // Translucent in both appearances, so it must be painted over the picture of the screens and
    // blended, not used as a solid background.
    QColor dim() const { return resolve(Palette::screenshotDim); }
};

// The two providers' sign-in buttons in their own colours (`Palette.signIn.googleFill`, ...).
class SignInColors : public ColorSet {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a set of the palette")
    Q_PROPERTY(QColor googleText READ googleText NOTIFY changed FINAL)
    Q_PROPERTY(QColor googleFill READ googleFill NOTIFY changed FINAL)
    Q_PROPERTY(QColor googleHover READ googleHover NOTIFY changed FINAL)
    Q_PROPERTY(QColor googleBorder READ googleBorder NOTIFY changed FINAL)
    Q_PROPERTY(QColor appleText READ appleText NOTIFY changed FINAL)
    Q_PROPERTY(QColor appleFill READ appleFill NOTIFY changed FINAL)
    Q_PROPERTY(QColor appleHover READ appleHover NOTIFY changed FINAL)
public:
    using ColorSet::ColorSet;

    // These come from 8-bit values through byte(), and each has a light and a dark version like
    // the other colours.
    QColor googleText() const { return resolve(Palette::googleSignInText); }
    QColor googleFill() const { return resolve(Palette::googleSignInFill); }
    QColor googleHover() const { return resolve(Palette::googleSignInHover); }
    // Only this provider's button has a border colour; the other one is drawn from fill, hover and
    // text alone.
    QColor googleBorder() const { return resolve(Palette::googleSignInBorder); }
    QColor appleText() const { return resolve(Palette::appleSignInText); }
    // Black in light and white in dark, with appleText() the reverse, so the two must be taken
    // from the same set at the same time.
    QColor appleFill() const { return resolve(Palette::appleSignInFill); }
    // Moves towards grey in both appearances: from 0 up to 51 in light, from 255 down to 230 in
    // dark.
    QColor appleHover() const { return resolve(Palette::appleSignInHover); }
};

// The card shadow (`Palette.shadow.color`, ...): offset, radius (half the blur), the colour of the current
// appearance and the light one.
class ShadowStyle : public ColorSet {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a set of the palette")
    Q_PROPERTY(qreal x READ x CONSTANT FINAL)
    Q_PROPERTY(qreal y READ y CONSTANT FINAL)
    Q_PROPERTY(qreal radius READ radius CONSTANT FINAL)
    Q_PROPERTY(QColor color READ color NOTIFY changed FINAL)
    Q_PROPERTY(QColor lightColor READ lightColor CONSTANT FINAL)
public:
    using ColorSet::ColorSet;

    // The geometry is CONSTANT as it comes from one compile-time value shared by both appearances.
    // Making it differ in dark would also need a NOTIFY, or bindings would keep the first number
    // read.
    qreal x() const { return Palette::cardShadow.x; }
    qreal y() const { return Palette::cardShadow.y; }
    // A blur of 24 gives 12. Views should use this figure as it is and not halve it again.
    qreal radius() const { return Palette::cardShadow.blur / 2; }
    // Cannot use the inherited resolve(), which takes a Color; the shadow is a type of its own and
    // is resolved directly against Theme.
    QColor color() const;
    // Skips Theme on purpose of its name: it stays at alpha 0.1 in dark as well, where color()
    // gives black at 0.6. In light the two are equal.
    QColor lightColor() const { return Palette::cardShadow.light.color(); }
};

} // namespace vantrop
