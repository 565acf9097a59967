// The palette as a QML singleton: the general colours as its own properties, each component's as a set of its own.
#pragma once

#include "app/ui/PaletteSets.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

// Declarations are enough here, since create() only takes pointers to the engines and does not use
// them.
class QQmlEngine;
class QJSEngine;

namespace vantrop {

// Colours for views (`Palette.text`, ..., `Palette.button.primary`, ...); every colour notifies when the appearance
// changes.
class PaletteObject : public ColorSet {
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
    // The components' sets.
    Q_PROPERTY(vantrop::ButtonColors* button MEMBER m_button CONSTANT FINAL)
    Q_PROPERTY(vantrop::TabColors* tab MEMBER m_tab CONSTANT FINAL)
    Q_PROPERTY(vantrop::SectionColors* section MEMBER m_section CONSTANT FINAL)
    Q_PROPERTY(vantrop::ResultColors* result MEMBER m_result CONSTANT FINAL)
    Q_PROPERTY(vantrop::OnboardingColors* onboarding MEMBER m_onboarding CONSTANT FINAL)
    Q_PROPERTY(vantrop::ScreenshotColors* screenshot MEMBER m_screenshot CONSTANT FINAL)
    Q_PROPERTY(vantrop::SignInColors* signIn MEMBER m_signIn CONSTANT FINAL)
    Q_PROPERTY(vantrop::ShadowStyle* shadow MEMBER m_shadow CONSTANT FINAL)
public:
    // The one instance every engine shares. (No public constructor: QML would make an instance of its own with it.)
    static PaletteObject* create(QQmlEngine*, QJSEngine*);

    // Each getter resolves its constant at the moment of the call and nothing is cached, so the
    // `changed` signal alone is enough to bring bindings up to date. The Palette:: prefix is
    // needed: inside the class a bare `text` means this method, not the constant.
    QColor text() const { return resolve(Palette::text); }
    QColor textSecondary() const { return resolve(Palette::textSecondary); }
    // Gives the same colour in both appearances but notifies like the rest, so the constant can be
    // given a separate dark value without touching this class.
    QColor textMuted() const { return resolve(Palette::textMuted); }
    QColor accent() const { return resolve(Palette::accent); }
    // Carries alpha, 0.1 or 0.18, so the colour seen depends on what the view draws beneath it.
    QColor accentSoft() const { return resolve(Palette::accentSoft); }
    QColor accentBorder() const { return resolve(Palette::accentBorder); }
    // Reads a constant of its own. Its values match accent's, but editing Palette::accent leaves
    // this one as it was.
    QColor focusBorder() const { return resolve(Palette::focusBorder); }
    QColor window() const { return resolve(Palette::window); }
    QColor card() const { return resolve(Palette::card); }
    QColor border() const { return resolve(Palette::border); }
    QColor borderStrong() const { return resolve(Palette::borderStrong); }
    QColor subtle() const { return resolve(Palette::subtle); }
    QColor subtleActive() const { return resolve(Palette::subtleActive); }
    QColor selectedText() const { return resolve(Palette::selectedText); }
    // Resolves to the same values as card(), from a separate constant; floatingBorder() stands to
    // border() in the same way.
    QColor floating() const { return resolve(Palette::floating); }
    QColor floatingBorder() const { return resolve(Palette::floatingBorder); }
    // The four input colours repeat subtle, borderStrong, text and textMuted through constants of
    // their own, so fields can be recoloured without changing other views.
    QColor inputFill() const { return resolve(Palette::inputFill); }
    QColor inputBorder() const { return resolve(Palette::inputBorder); }
    QColor inputText() const { return resolve(Palette::inputText); }
    QColor placeholder() const { return resolve(Palette::placeholder); }
    QColor error() const { return resolve(Palette::error); }
    QColor danger() const { return resolve(Palette::danger); }
    QColor success() const { return resolve(Palette::success); }
    // Does not follow success() into dark: there success() turns to the brighter green while this
    // one keeps the light value.
    QColor saved() const { return resolve(Palette::saved); }
    QColor savedSoft() const { return resolve(Palette::savedSoft); }
    QColor warning() const { return resolve(Palette::warning); }
    QColor warningSoft() const { return resolve(Palette::warningSoft); }
    QColor star() const { return resolve(Palette::star); }

private:
    // The base class's default parent is null, so the palette belongs to no other object. The
    // ColorSet part is built before the members below, which is what lets their initialisers pass
    // `this` as a finished QObject parent, and it connects the palette to Theme before any set
    // connects itself.
    PaletteObject() = default;

    // Children of the palette, made with it.
    ButtonColors* m_button = new ButtonColors(this);
    // The property is CONSTANT because this pointer is set once and does not change; only the
    // colours within the set do. Replacing the object later would leave bindings on the old one,
    // as nothing would tell them.
    TabColors* m_tab = new TabColors(this);
    SectionColors* m_section = new SectionColors(this);
    // Each set subscribes to Theme in its own constructor. The palette's `changed` covers only its
    // direct colours and is not passed on, so a binding to `Palette.result.accent` is woken by the
    // result set.
    ResultColors* m_result = new ResultColors(this);
    OnboardingColors* m_onboarding = new OnboardingColors(this);
    ScreenshotColors* m_screenshot = new ScreenshotColors(this);
    SignInColors* m_signIn = new SignInColors(this);
    // A set like the others, although it also holds plain numbers; of its properties only the
    // colour for the current appearance ever notifies.
    ShadowStyle* m_shadow = new ShadowStyle(this);
};

} // namespace vantrop
