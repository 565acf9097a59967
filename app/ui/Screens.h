// Finding a panel's screen and its usable area, in Qt's global logical coordinates (origin top left, y down).
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

class QScreen;

namespace vantrop {

// A screen's frame and the part of it not taken by panels and docks.
struct ScreenFrames {
    QRectF frame;
    QRectF visible;

    bool operator==(const ScreenFrames&) const = default;
};

// The usable rectangle of one screen: its visible frame, its bottom raised to clear the largest bottom inset (frame
// bottom minus visible bottom) of any screen, its height never negative.
QRectF usableFrame(const QList<ScreenFrames>& screens, const ScreenFrames& screen);

// Converts a rectangle between y-up coordinates (origin at the first screen's bottom left) and ours, given the first
// screen's height: (x, firstScreenHeight - maxY, width, height). Its own inverse.
QRectF flipRect(const QRectF& rect, qreal firstScreenHeight);

// The first screen whose geometry contains the point, else the primary screen, else the first; nullptr without
// screens. Main thread only, as are the functions below.
QScreen* screenContaining(QPointF point);
// usableFrame over the screens of the system.
QRectF usableFrame(QScreen* screen);
// A zero-width rectangle 18 high at the pointer.
QRectF pointerInTopLeft();
// flipRect with the height of the first screen (0 without screens).
QRectF flipRect(const QRectF& rect);

} // namespace vantrop
