// The heights and the width of the bubble's sections, made from the text's length and the screen's usable size, and
// the squeeze that lowers them one after another when the bubble is taller than the screen allows.
#pragma once

#include "app/ui/Scale.h"

#include <QObject>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <functional>

namespace vantrop {

// A value; equal when every field is. The view takes its section heights from it (`bubbleMetrics` in QML).
struct BubbleMetrics {
    Q_GADGET
    QML_VALUE_TYPE(bubbleMetrics)
    Q_PROPERTY(qreal width MEMBER width FINAL)
    Q_PROPERTY(int sourceLines MEMBER sourceLines FINAL)
    Q_PROPERTY(qreal sourceHeight READ sourceHeight FINAL)
    Q_PROPERTY(qreal translationMaxHeight MEMBER translationMaxHeight FINAL)
    Q_PROPERTY(qreal grammarInputMax MEMBER grammarInputMax FINAL)
    Q_PROPERTY(qreal grammarResultMax MEMBER grammarResultMax FINAL)
    Q_PROPERTY(qreal whyMax MEMBER whyMax FINAL)
    Q_PROPERTY(qreal followupMax MEMBER followupMax FINAL)
public:
    // In the kit's scale (Scale.h), as the QML metrics are.
    static constexpr qreal baseWidth = scale::unit * 85;
    static constexpr qreal roomyWidth = scale::unit * 100; // quick bubbles, the express card and the grammar tab
    static constexpr qreal maxWidth = scale::unit * 180;
    // A line of the source text (the kit's bubbleLineHeight) and one of the translation.
    static constexpr qreal sourceLineHeight = scale::fontSize + 6;
    static constexpr qreal translationLineHeight = scale::fontSize + 8;
    // The source and translation areas' lines: from the fewest at the base width to the most at the widest.
    static constexpr int minSourceLines = 4;
    static constexpr int maxSourceLines = 10;
    static constexpr int minTranslationLines = 5;
    static constexpr int maxTranslationLines = 12;

    qreal width = baseWidth;
    int sourceLines = minSourceLines;
    qreal translationMaxHeight = minTranslationLines * translationLineHeight;
    qreal grammarInputMax = scale::unit * 16;
    qreal grammarResultMax = scale::unit * 47.5;
    qreal whyMax = scale::unit * 50;
    qreal followupMax = scale::unit * 65;

    // sourceLines × sourceLineHeight.
    qreal sourceHeight() const { return sourceLines * sourceLineHeight; }
    // Stores max(1, ⌊value ÷ sourceLineHeight⌋) lines.
    void setSourceHeight(qreal value);

    // The metrics for a text of `length` characters on a usable area of screenWidth × screenHeight: wider for longer
    // texts up to half the screen (at most 720), and taller source and translation areas as it widens, as far as
    // the screen's height allows.
    static BubbleMetrics make(int length, qreal screenWidth, qreal screenHeight);

    bool operator==(const BubbleMetrics&) const = default;
};

// One step of the squeeze: a section's height and the floor it may be lowered to.
struct Squeezable {
    qreal (*get)(const BubbleMetrics&);
    void (*set)(BubbleMetrics&, qreal);
    qreal floor;
};

// Lowers the sections in a fixed order (why, follow-up, grammar result, translation, source, grammar input) until
// `size` fits in `available` height (0.5 points of slack). `measure` renders the bubble with the given metrics and
// returns its fitting size. Each step sets its section to the floor, measures the saving, and keeps only what is
// needed of it; a step that saves 0.5 points or less is undone. Returns the last measured size, fitting or not;
// `metrics` holds the squeezed values.
QSizeF squeezeMetrics(BubbleMetrics& metrics, QSizeF size, qreal available,
                      const std::function<QSizeF(const BubbleMetrics&)>& measure);

// The steps of squeezeMetrics in their order.
const std::array<Squeezable, 6>& squeezables();

} // namespace vantrop
