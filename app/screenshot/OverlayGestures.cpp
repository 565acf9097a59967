/*
 * Turns a press, moves and a release into one gesture and keeps the highlight for it. The press
 * records the start and the word under it; that word decides whether the drag flows through text
 * or draws a rectangle. Lines may arrive at any moment, even during a drag. Input and highlight
 * are in view points, the recognised boxes in pixels, so each crossing multiplies or divides by
 * the scale.
 */
#include "app/screenshot/OverlayGestures.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace vantrop {

namespace {

QRectF toView(const Box& box, double scale)
{
    return {box.x / scale, box.y / scale, box.width / scale, box.height / scale};
}

} // namespace

// The scale is a divisor later, so zero or a negative value becomes 1.
OverlayGestures::OverlayGestures(QSizeF viewSize, double scale) : m_viewSize(viewSize), m_scale(scale > 0 ? scale : 1)
{}

void OverlayGestures::setLines(const OcrLines& lines)
{
    m_lines = OcrLayout::splitLines(lines);
    m_layout = std::make_unique<OcrLayout::Layout>(m_lines);
    // A drag begun before the lines came has no anchor and stays a rectangle to its end. m_drag
    // holds the box as drawn, not as snapped, so it can be snapped afresh here.
    if (m_drag) {
        updateDrag(*m_drag);
    }
}

void OverlayGestures::press(QPointF point)
{
    m_start = point;
    m_anchor = m_layout ? OcrLayout::wordAt(*m_layout, point * m_scale) : nullptr;
    m_drag.reset();
    m_region.clear();
}

void OverlayGestures::move(QPointF point)
{
    if (!m_start) {
        return;
    }
    const QPointF p = clamped(point);
    const QPointF s = *m_start;
    // The axes are tested apart: from (10, 10), a move to (13, 13) is still a press, while (14,
    // 10) is a drag.
    if (std::abs(p.x() - s.x()) < dragThreshold && std::abs(p.y() - s.y()) < dragThreshold) {
        return;
    }
    if (m_anchor) {
        updateFlow(*m_anchor, p * m_scale);
    } else {
        updateDrag(Box::fromPoints(s * m_scale, p * m_scale));
    }
}

std::optional<ShotGesture> OverlayGestures::release(QPointF point)
{
    if (!m_start) {
        return std::nullopt;
    }
    // Taking the start out makes a second release without a press answer nothing.
    const QPointF s = *std::exchange(m_start, std::nullopt);
    const QPointF p = clamped(point);
    // Only the end point counts, so a long drag that returns to within the threshold of its start
    // is a click.
    if (std::abs(p.x() - s.x()) < dragThreshold && std::abs(p.y() - s.y()) < dragThreshold) {
        return ShotGesture{ShotGesture::Kind::click, {}, p * m_scale, nullptr};
    }
    if (m_anchor) {
        return ShotGesture{ShotGesture::Kind::flow, {}, p * m_scale, m_anchor};
    }
    return ShotGesture{ShotGesture::Kind::box, Box::fromPoints(s * m_scale, p * m_scale), {}, nullptr};
}

bool OverlayGestures::overWord(QPointF point) const
{
    return m_layout && OcrLayout::wordAt(*m_layout, point * m_scale) != nullptr;
}

QPointF OverlayGestures::clamped(QPointF point) const
{
    return {std::clamp(point.x(), 0.0, m_viewSize.width()), std::clamp(point.y(), 0.0, m_viewSize.height())};
}

void OverlayGestures::updateDrag(const Box& box)
{
    m_drag = box;
    // The margin is in points and the boxes are in pixels: at scale 2 it is 6 pixels.
    const Box snapped = OcrLayout::snapRect(m_lines, box, wordMargin * m_scale);
    m_region = {toView(snapped, m_scale)};
}

// Needs a layout, which holds because an anchor can only have come from one.
void OverlayGestures::updateFlow(const OcrWord& anchor, QPointF to)
{
    m_drag.reset();
    m_region.clear();
    // Words are matched by address, which works as long as the layout shares its word objects with
    // m_lines.
    QSet<const OcrWord*> chosen;
    for (const OcrWordPtr& word : OcrLayout::wordsBetween(*m_layout, anchor, to)) {
        chosen.insert(word.get());
    }
    if (chosen.isEmpty()) {
        return;
    }
    std::vector<QRectF> rects;
    for (const OcrLinePtr& line : m_lines) {
        double left = 0;
        double right = 0;
        bool any = false;
        for (const OcrWordPtr& word : line->words()) {
            if (!chosen.contains(word.get())) {
                continue;
            }
            left = any ? std::min(left, word->box().x) : word->box().x;
            right = any ? std::max(right, word->box().maxX()) : word->box().maxX();
            any = true;
        }
        if (!any) {
            continue;
        }
        // At scale 2, words spanning pixels 100 to 180 give 50 to 90 points, and 47 to 93 with the
        // margin.
        const double l = left / m_scale - wordMargin;
        const double r = right / m_scale + wordMargin;
        rects.emplace_back(l, line->box().y / m_scale - wordMargin, r - l,
                           line->box().height / m_scale + 2 * wordMargin);
    }
    // The loop below compares direct neighbours only, so it needs the rectangles from top to
    // bottom.
    std::stable_sort(rects.begin(), rects.end(), [](const QRectF& a, const QRectF& b) { return a.top() < b.top(); });
    // Neighbouring line rectangles that overlap sideways and stand no further apart than the taller is high meet in
    // the middle of their gap.
    for (std::size_t i = 1; i < rects.size(); ++i) {
        QRectF& previous = rects[i - 1];
        QRectF& current = rects[i];
        const double gap = current.top() - previous.bottom();
        if (gap > 0 && gap <= std::max(previous.height(), current.height()) && previous.right() > current.left() &&
            current.right() > previous.left()) {
            // With a bottom at 30 and a top at 36, both edges move to 33. The current rectangle
            // has then grown, and the next pair is judged by its new height.
            const double middle = previous.bottom() + gap * 0.5;
            previous.setBottom(middle);
            current.setTop(middle);
        }
    }
    m_region = std::move(rects);
}

} // namespace vantrop
