// The captions and colour tones of the ask cards: the kind caption of a card, the tone of a family's kind label, the
// captions of switches and choice buttons, and the colours of the chip kinds. Colours are Palette names.
#pragma once

#include "core/language/AskCard.h"
#include "core/language/AskSwitch.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace vantrop {

// A foreground and a background colour, as Palette names.
struct AskTone {
    QString foreground;
    QString background;

    bool operator==(const AskTone&) const = default;
};

// The chip kinds of the ask cards.
enum class AskChipKind { plain, save, done };

// How a chip kind is drawn.
struct AskChipColours {
    QString label;
    QString border;
    bool dashed = false;          // 3 on, 2 off
    qreal disabledOpacity = 0.45; // enabled chips are always opaque

    bool operator==(const AskChipColours&) const = default;
};

namespace AskCaptions {
// The localisation keys.
QString cardKey(const AskCard& card);
QString cardKey(AskFamily family);
QString choiceKey(AskSwitch option);
QString switchKey(AskSwitch option);
// The localised texts of those keys.
QString cardCaption(const AskCard& card);
QString choiceCaption(AskSwitch option);
QString switchCaption(AskSwitch option);
AskTone tone(AskFamily family);
AskChipColours chip(AskChipKind kind);
} // namespace AskCaptions

// The QML singleton `AskCaptions`: the same tables for the views, by raw names ("howToSay", "translate", "save").
// An unknown name gives an empty text (a plain chip, a neutral tone).
class AskCaptionsObject : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AskCaptions)
    QML_SINGLETON
public:
    explicit AskCaptionsObject(QObject* parent = nullptr);
    static AskCaptionsObject* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE QString card(const QString& family) const;
    Q_INVOKABLE QString choice(const QString& option) const;
    Q_INVOKABLE QString switchCaption(const QString& option) const;
    // {foreground, background}: Palette names.
    Q_INVOKABLE QVariantMap tone(const QString& family) const;
    // {label, border, dashed, disabledOpacity}.
    Q_INVOKABLE QVariantMap chip(const QString& kind) const;
};

} // namespace vantrop
