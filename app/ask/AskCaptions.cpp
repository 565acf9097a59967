/*
 * Turns the enums of the ask cards into localisation keys, texts and Palette names through fixed
 * switches. The free functions take enum values, and the caption functions pass their key to
 * L::text. AskCaptionsObject offers the same tables to QML: it reads a raw name back into its enum
 * first and picks the fallback when the name is unknown.
 */
#include "app/ask/AskCaptions.h"

#include "core/foundation/L.h"
#include "core/foundation/RawEnum.h"

#include <QVariantMap>

namespace vantrop {

namespace AskCaptions {

QString cardKey(AskFamily family)
{
    switch (family) {
    case AskFamily::howToSay:
        return QStringLiteral("ask.kind.howToSay");
    case AskFamily::translation:
        return QStringLiteral("ask.kind.translation");
    case AskFamily::answer:
        return QStringLiteral("ask.kind.answer");
    case AskFamily::grammar:
        return QStringLiteral("ask.kind.grammar");
    // These three families share one caption, so a card's kind text alone does not tell them
    // apart.
    case AskFamily::choice:
    case AskFamily::offTopic:
    case AskFamily::needsContext:
        return QStringLiteral("ask.kind.choice");
    }
    // The switch has no default, so a compiler can warn when a family is added without a case.
    // This return serves a value outside the listed ones.
    return QStringLiteral("ask.kind.choice");
}

QString cardKey(const AskCard& card)
{
    return cardKey(card.family());
}

QString choiceKey(AskSwitch option)
{
    switch (option) {
    case AskSwitch::translate:
        return QStringLiteral("ask.choice.translate");
    case AskSwitch::grammar:
        return QStringLiteral("ask.choice.grammar");
    // ask and explain look the same on a choice button, while switchKey gives each its own key.
    case AskSwitch::ask:
    case AskSwitch::explain:
        return QStringLiteral("ask.choice.ask");
    }
    return QStringLiteral("ask.choice.ask");
}

QString switchKey(AskSwitch option)
{
    // The key is built from the raw name, so "translate" gives "ask.switch.translate". Renaming a
    // raw value therefore also changes the key that the localised texts must contain.
    return QStringLiteral("ask.switch.") + rawValue(option);
}

QString cardCaption(const AskCard& card)
{
    return L::text(cardKey(card));
}

QString choiceCaption(AskSwitch option)
{
    return L::text(choiceKey(option));
}

QString switchCaption(AskSwitch option)
{
    return L::text(switchKey(option));
}

AskTone tone(AskFamily family)
{
    switch (family) {
    case AskFamily::howToSay:
        return {QStringLiteral("saved"), QStringLiteral("savedSoft")};
    case AskFamily::answer:
        return {QStringLiteral("accent"), QStringLiteral("accentSoft")};
    case AskFamily::grammar:
        return {QStringLiteral("warning"), QStringLiteral("warningSoft")};
    // These families have no colour of their own and take the neutral pair below.
    case AskFamily::translation:
    case AskFamily::choice:
    case AskFamily::offTopic:
    case AskFamily::needsContext:
        break;
    }
    return {QStringLiteral("textSecondary"), QStringLiteral("subtle")};
}

AskChipColours chip(AskChipKind kind)
{
    switch (kind) {
    case AskChipKind::save:
        return {QStringLiteral("accent"), QStringLiteral("accent"), false, 0.45};
    case AskChipKind::done:
        // A done chip keeps opacity 1.0 when disabled, so a saved mark does not fade as the other
        // two kinds do at 0.45.
        return {QStringLiteral("saved"), QStringLiteral("saved"), true, 1.0};
    case AskChipKind::plain:
        break;
    }
    return {QStringLiteral("textSecondary"), QStringLiteral("borderStrong"), false, 0.45};
}

} // namespace AskCaptions

AskCaptionsObject::AskCaptionsObject(QObject* parent) : QObject(parent) {}

AskCaptionsObject* AskCaptionsObject::create(QQmlEngine*, QJSEngine*)
{
    // No parent is set because the QML engine takes ownership of a singleton returned from create.
    return new AskCaptionsObject;
}

QString AskCaptionsObject::card(const QString& family) const
{
    const std::optional<AskFamily> f = fromRaw<AskFamily>(family);
    return f ? L::text(AskCaptions::cardKey(*f)) : QString();
}

QString AskCaptionsObject::choice(const QString& option) const
{
    const std::optional<AskSwitch> s = fromRaw<AskSwitch>(option);
    return s ? AskCaptions::choiceCaption(*s) : QString();
}

QString AskCaptionsObject::switchCaption(const QString& option) const
{
    const std::optional<AskSwitch> s = fromRaw<AskSwitch>(option);
    return s ? AskCaptions::switchCaption(*s) : QString();
}

QVariantMap AskCaptionsObject::tone(const QString& family) const
{
    // choice stands in for an unknown name because its tone is the neutral one: textSecondary on
    // subtle.
    const AskTone t = AskCaptions::tone(fromRaw<AskFamily>(family).value_or(AskFamily::choice));
    return {{QStringLiteral("foreground"), t.foreground}, {QStringLiteral("background"), t.background}};
}

QVariantMap AskCaptionsObject::chip(const QString& kind) const
{
    // The kind is matched by exact text, case included, so "Save" stays plain.
    AskChipKind k = AskChipKind::plain;
    if (kind == QLatin1String("save"))
        k = AskChipKind::save;
    else if (kind == QLatin1String("done"))
        k = AskChipKind::done;
    const AskChipColours c = AskCaptions::chip(k);
    return {{QStringLiteral("label"), c.label},
            {QStringLiteral("border"), c.border},
            {QStringLiteral("dashed"), c.dashed},
            {QStringLiteral("disabledOpacity"), c.disabledOpacity}};
}

} // namespace vantrop
