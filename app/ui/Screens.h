// Finding a panel's screen and its usable area, in Qt's global logical coordinates (origin top left, y down).
#pragma once

#include <QPointF>
#include <QRectF>

#include <functional>

class QObject;
class QScreen;

namespace vantrop {

// Converts a rectangle between y-up coordinates (origin at the first screen's bottom left) and ours, given the first
// screen's height: (x, firstScreenHeight - maxY, width, height). Its own inverse.
QRectF flipRect(const QRectF& rect, qreal firstScreenHeight);

// The first screen whose geometry contains the point (left and top edges included, right and bottom ones not),
// else the primary screen, else the first; nullptr without screens. Main thread only, as are the functions below.
QScreen* screenContaining(QPointF point);
// The rectangle panels may use on the screen: Placement::usableFrame over the screens of the system; empty for
// no screen.
QRectF usableFrame(QScreen* screen);
// A zero-width rectangle 18 high at the pointer.
QRectF pointerInTopLeft();
// flipRect with the height of the first screen (0 without screens).
QRectF flipRect(const QRectF& rect);
// Calls `changed` while `context` lives whenever a screen is added or removed, or the geometry or usable area of any
// screen (also one added later) changes.
void watchScreens(QObject* context, std::function<void()> changed);

} // namespace vantrop
