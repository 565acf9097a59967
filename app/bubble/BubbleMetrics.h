// The heights and the width of the bubble's sections, made from the text's length and the screen's usable size, and
// the squeeze that lowers them one after another when the bubble is taller than the screen allows.
#pragma once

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
    static constexpr qreal baseWidth = 340;
    static constexpr qreal roomyWidth = 400; // quick bubbles, the express card and the grammar tab
    static constexpr qreal maxWidth = 720;
    static constexpr qreal sourceLineHeight = 19;

    qreal width = baseWidth;
    int sourceLines = 4;
    qreal translationMaxHeight = 105;
    qreal grammarInputMax = 64;
    qreal grammarResultMax = 190;
    qreal whyMax = 200;
    qreal followupMax = 260;

    // sourceLines × 19.
    qreal sourceHeight() const { return sourceLines * sourceLineHeight; }
    // Stores max(1, ⌊value ÷ 19⌋) lines.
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
