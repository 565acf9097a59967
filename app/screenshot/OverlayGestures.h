// The mouse gestures on one monitor's frozen picture and the highlight they draw, without a window.
#pragma once

#include "capture/ocr/Box.h"
#include "capture/ocr/OcrLayout.h"
#include "capture/ocr/OcrLine.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <memory>
#include <optional>
#include <vector>

namespace vantrop {

// A finished gesture, in the picture's pixels (origin top left, y down).
struct ShotGesture {
    enum class Kind { box, click, flow };
    Kind kind = Kind::click;
    Box box;           // box: the dragged rectangle
    QPointF point;     // click, flow: where the button was released
    OcrWordPtr anchor; // flow: the recognised word the drag started on
};

// Presses, drags and releases in view points (the monitor's logical coordinates, origin its top left) over the
// recognised lines in picture pixels (`scale` pixels a point). Main thread.
class OverlayGestures {
public:
    // How far the pointer moves, in points in either direction, before a press becomes a drag.
    static constexpr double dragThreshold = 4;
    // The margin, in points, around the words a rectangle snaps to and around each flow line.
    static constexpr double wordMargin = 3;

    OverlayGestures(QSizeF viewSize, double scale);

    // The recognised lines of the monitor (split where words stand apart); a rectangle drag in progress snaps to
    // them at once.
    void setLines(const OcrLines& lines);
    bool hasLines() const { return m_layout != nullptr; }
    const OcrLines& lines() const { return m_lines; }

    void press(QPointF point);
    void move(QPointF point);
    // The gesture the press ended in; none without a press. The highlight stays.
    std::optional<ShotGesture> release(QPointF point);

    // Whether a recognised word lies under the point (the I-beam cursor), else the crosshair.
    bool overWord(QPointF point) const;

    // The highlight in view points: the snapped rectangle of a box drag, or one rectangle per touched line of a flow
    // drag; empty when nothing is highlighted.
    const std::vector<QRectF>& region() const { return m_region; }

private:
    QPointF clamped(QPointF point) const;
    void updateDrag(const Box& box);
    void updateFlow(const OcrWord& anchor, QPointF to);

    QSizeF m_viewSize;
    double m_scale;
    OcrLines m_lines;
    std::unique_ptr<OcrLayout::Layout> m_layout;
    std::optional<QPointF> m_start;
    OcrWordPtr m_anchor;
    std::optional<Box> m_drag;
    std::vector<QRectF> m_region;
};

} // namespace vantrop
