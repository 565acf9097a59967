// The palette as a QML singleton: one colour property per member, resolved against Theme's appearance.
#pragma once

#include "app/ui/Palette.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace vantrop {

// Colours for views (`Palette.text`, ...); every property notifies when the appearance changes.
class PaletteObject : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Palette)
    QML_SINGLETON
    Q_PROPERTY(QColor text READ text NOTIFY changed FINAL)
    Q_PROPERTY(QColor textSecondary READ textSecondary NOTIFY changed FINAL)
    Q_PROPERTY(QColor textMuted READ textMuted NOTIFY changed FINAL)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed FINAL)
    Q_PROPERTY(QColor accentSoft READ accentSoft NOTIFY changed FINAL)
    Q_PROPERTY(QColor accentBorder READ accentBorder NOTIFY changed FINAL)
    Q_PROPERTY(QColor focusBorder READ focusBorder NOTIFY changed FINAL)
    Q_PROPERTY(QColor window READ window NOTIFY changed FINAL)
    Q_PROPERTY(QColor card READ card NOTIFY changed FINAL)
    Q_PROPERTY(QColor border READ border NOTIFY changed FINAL)
    Q_PROPERTY(QColor borderStrong READ borderStrong NOTIFY changed FINAL)
    Q_PROPERTY(QColor subtle READ subtle NOTIFY changed FINAL)
    Q_PROPERTY(QColor subtleActive READ subtleActive NOTIFY changed FINAL)
    Q_PROPERTY(QColor selectedText READ selectedText NOTIFY changed FINAL)
    Q_PROPERTY(QColor floating READ floating NOTIFY changed FINAL)
    Q_PROPERTY(QColor floatingBorder READ floatingBorder NOTIFY changed FINAL)
    Q_PROPERTY(QColor inputFill READ inputFill NOTIFY changed FINAL)
    Q_PROPERTY(QColor inputBorder READ inputBorder NOTIFY changed FINAL)
    Q_PROPERTY(QColor inputText READ inputText NOTIFY changed FINAL)
    Q_PROPERTY(QColor placeholder READ placeholder NOTIFY changed FINAL)
    Q_PROPERTY(QColor error READ error NOTIFY changed FINAL)
    Q_PROPERTY(QColor danger READ danger NOTIFY changed FINAL)
    Q_PROPERTY(QColor success READ success NOTIFY changed FINAL)
    Q_PROPERTY(QColor saved READ saved NOTIFY changed FINAL)
    Q_PROPERTY(QColor savedSoft READ savedSoft NOTIFY changed FINAL)
    Q_PROPERTY(QColor warning READ warning NOTIFY changed FINAL)
    Q_PROPERTY(QColor warningSoft READ warningSoft NOTIFY changed FINAL)
    Q_PROPERTY(QColor star READ star NOTIFY changed FINAL)
    Q_PROPERTY(QColor buttonPrimary READ buttonPrimary NOTIFY changed FINAL)
    Q_PROPERTY(QColor buttonPrimaryPressed READ buttonPrimaryPressed NOTIFY changed FINAL)
    Q_PROPERTY(QColor buttonPrimaryText READ buttonPrimaryText NOTIFY changed FINAL)
    Q_PROPERTY(QColor buttonSecondary READ buttonSecondary NOTIFY changed FINAL)
    Q_PROPERTY(QColor buttonSecondaryPressed READ buttonSecondaryPressed NOTIFY changed FINAL)
    Q_PROPERTY(QColor buttonSecondaryBorder READ buttonSecondaryBorder NOTIFY changed FINAL)
    Q_PROPERTY(QColor buttonSecondaryText READ buttonSecondaryText NOTIFY changed FINAL)
    Q_PROPERTY(QColor deleteFill READ deleteFill NOTIFY changed FINAL)
    Q_PROPERTY(QColor deleteFillPressed READ deleteFillPressed NOTIFY changed FINAL)
    Q_PROPERTY(QColor deleteText READ deleteText NOTIFY changed FINAL)
    Q_PROPERTY(QColor tabBar READ tabBar NOTIFY changed FINAL)
    Q_PROPERTY(QColor tabSelected READ tabSelected NOTIFY changed FINAL)
    Q_PROPERTY(QColor tabSelectedText READ tabSelectedText NOTIFY changed FINAL)
    Q_PROPERTY(QColor tabText READ tabText NOTIFY changed FINAL)
    Q_PROPERTY(QColor sectionFill READ sectionFill NOTIFY changed FINAL)
    Q_PROPERTY(QColor sectionBorder READ sectionBorder NOTIFY changed FINAL)
    Q_PROPERTY(QColor sectionText READ sectionText NOTIFY changed FINAL)
    Q_PROPERTY(QColor resultAccent READ resultAccent NOTIFY changed FINAL)
    Q_PROPERTY(QColor resultAccentSoft READ resultAccentSoft NOTIFY changed FINAL)
    Q_PROPERTY(QColor removedFill READ removedFill NOTIFY changed FINAL)
    Q_PROPERTY(QColor markFill READ markFill NOTIFY changed FINAL)
    Q_PROPERTY(QColor markText READ markText NOTIFY changed FINAL)
    Q_PROPERTY(QColor onboardingCard READ onboardingCard NOTIFY changed FINAL)
    Q_PROPERTY(QColor onboardingBorder READ onboardingBorder NOTIFY changed FINAL)
    Q_PROPERTY(QColor screenshotDim READ screenshotDim NOTIFY changed FINAL)
    Q_PROPERTY(QColor googleSignInText READ googleSignInText NOTIFY changed FINAL)
    Q_PROPERTY(QColor googleSignInFill READ googleSignInFill NOTIFY changed FINAL)
    Q_PROPERTY(QColor googleSignInHover READ googleSignInHover NOTIFY changed FINAL)
    Q_PROPERTY(QColor googleSignInBorder READ googleSignInBorder NOTIFY changed FINAL)
    Q_PROPERTY(QColor appleSignInText READ appleSignInText NOTIFY changed FINAL)
    Q_PROPERTY(QColor appleSignInFill READ appleSignInFill NOTIFY changed FINAL)
    Q_PROPERTY(QColor appleSignInHover READ appleSignInHover NOTIFY changed FINAL)
    // The card shadow: offset, radius (half the blur), the colour of the current appearance and the light one.
    Q_PROPERTY(qreal shadowX READ shadowX CONSTANT FINAL)
    Q_PROPERTY(qreal shadowY READ shadowY CONSTANT FINAL)
    Q_PROPERTY(qreal shadowRadius READ shadowRadius CONSTANT FINAL)
    Q_PROPERTY(QColor shadowColor READ shadowColor NOTIFY changed FINAL)
    Q_PROPERTY(QColor shadowLightColor READ shadowLightColor CONSTANT FINAL)
public:
    // The one instance every engine shares. (No public constructor: QML would make an instance of its own with it.)
    static PaletteObject* create(QQmlEngine*, QJSEngine*);

    QColor text() const { return resolve(Palette::text); }
    QColor textSecondary() const { return resolve(Palette::textSecondary); }
    QColor textMuted() const { return resolve(Palette::textMuted); }
    QColor accent() const { return resolve(Palette::accent); }
    QColor accentSoft() const { return resolve(Palette::accentSoft); }
    QColor accentBorder() const { return resolve(Palette::accentBorder); }
    QColor focusBorder() const { return resolve(Palette::focusBorder); }
    QColor window() const { return resolve(Palette::window); }
    QColor card() const { return resolve(Palette::card); }
    QColor border() const { return resolve(Palette::border); }
    QColor borderStrong() const { return resolve(Palette::borderStrong); }
    QColor subtle() const { return resolve(Palette::subtle); }
    QColor subtleActive() const { return resolve(Palette::subtleActive); }
    QColor selectedText() const { return resolve(Palette::selectedText); }
    QColor floating() const { return resolve(Palette::floating); }
    QColor floatingBorder() const { return resolve(Palette::floatingBorder); }
    QColor inputFill() const { return resolve(Palette::inputFill); }
    QColor inputBorder() const { return resolve(Palette::inputBorder); }
    QColor inputText() const { return resolve(Palette::inputText); }
    QColor placeholder() const { return resolve(Palette::placeholder); }
    QColor error() const { return resolve(Palette::error); }
    QColor danger() const { return resolve(Palette::danger); }
    QColor success() const { return resolve(Palette::success); }
    QColor saved() const { return resolve(Palette::saved); }
    QColor savedSoft() const { return resolve(Palette::savedSoft); }
    QColor warning() const { return resolve(Palette::warning); }
    QColor warningSoft() const { return resolve(Palette::warningSoft); }
    QColor star() const { return resolve(Palette::star); }
    QColor buttonPrimary() const { return resolve(Palette::buttonPrimary); }
    QColor buttonPrimaryPressed() const { return resolve(Palette::buttonPrimaryPressed); }
    QColor buttonPrimaryText() const { return resolve(Palette::buttonPrimaryText); }
    QColor buttonSecondary() const { return resolve(Palette::buttonSecondary); }
    QColor buttonSecondaryPressed() const { return resolve(Palette::buttonSecondaryPressed); }
    QColor buttonSecondaryBorder() const { return resolve(Palette::buttonSecondaryBorder); }
    QColor buttonSecondaryText() const { return resolve(Palette::buttonSecondaryText); }
    QColor deleteFill() const { return resolve(Palette::deleteFill); }
    QColor deleteFillPressed() const { return resolve(Palette::deleteFillPressed); }
    QColor deleteText() const { return resolve(Palette::deleteText); }
    QColor tabBar() const { return resolve(Palette::tabBar); }
    QColor tabSelected() const { return resolve(Palette::tabSelected); }
    QColor tabSelectedText() const { return resolve(Palette::tabSelectedText); }
    QColor tabText() const { return resolve(Palette::tabText); }
    QColor sectionFill() const { return resolve(Palette::sectionFill); }
    QColor sectionBorder() const { return resolve(Palette::sectionBorder); }
    QColor sectionText() const { return resolve(Palette::sectionText); }
    QColor resultAccent() const { return resolve(Palette::resultAccent); }
    QColor resultAccentSoft() const { return resolve(Palette::resultAccentSoft); }
    QColor removedFill() const { return resolve(Palette::removedFill); }
    QColor markFill() const { return resolve(Palette::markFill); }
    QColor markText() const { return resolve(Palette::markText); }
    QColor onboardingCard() const { return resolve(Palette::onboardingCard); }
    QColor onboardingBorder() const { return resolve(Palette::onboardingBorder); }
    QColor screenshotDim() const { return resolve(Palette::screenshotDim); }
    QColor googleSignInText() const { return resolve(Palette::googleSignInText); }
    QColor googleSignInFill() const { return resolve(Palette::googleSignInFill); }
    QColor googleSignInHover() const { return resolve(Palette::googleSignInHover); }
    QColor googleSignInBorder() const { return resolve(Palette::googleSignInBorder); }
    QColor appleSignInText() const { return resolve(Palette::appleSignInText); }
    QColor appleSignInFill() const { return resolve(Palette::appleSignInFill); }
    QColor appleSignInHover() const { return resolve(Palette::appleSignInHover); }

    qreal shadowX() const { return Palette::cardShadow.x; }
    qreal shadowY() const { return Palette::cardShadow.y; }
    qreal shadowRadius() const { return Palette::cardShadow.blur / 2; }
    QColor shadowColor() const;
    QColor shadowLightColor() const { return Palette::cardShadow.light.color(); }

Q_SIGNALS:
    void changed();

private:
    PaletteObject();

    QColor resolve(const Palette::Color& color) const;
};

} // namespace vantrop
