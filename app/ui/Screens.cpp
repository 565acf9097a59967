/*
 * Answers which screen a panel belongs on and how much of it is usable, from the list
 * QGuiApplication holds at the moment of the call; no screen data are kept between calls.
 * watchScreens() lets an owner know when to ask again.
 */
#include "app/ui/Screens.h"

#include "capture/Placement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <utility>

namespace vantrop {

QRectF flipRect(const QRectF& rect, qreal firstScreenHeight)
{
    // With a screen height of 1080, y 100 and height 50 give 1080 - 150 = 930; flipping that gives
    // 1080 - 980 = 100 again.
    return QRectF(rect.x(), firstScreenHeight - rect.bottom(), rect.width(), rect.height());
}

void watchScreens(QObject* context, std::function<void()> changed)
{
    const auto watch = [context, changed](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, context, changed);
        QObject::connect(screen, &QScreen::availableGeometryChanged, context, changed);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, context, [watch, changed](QScreen* screen) {
        // Watched before reporting, so later geometry changes of the new screen are reported too.
        watch(screen);
        changed();
    });
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, context, changed);
}

QScreen* screenContaining(QPointF point)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens) {
        // Half open: x = 1920 is the right monitor's first column, not the left one's edge.
        const QRectF area(screen->geometry());
        if (point.x() >= area.left() && point.x() < area.left() + area.width() && point.y() >= area.top() &&
            point.y() < area.top() + area.height())
            return screen;
    }
    // Reached for a point on no screen, such as a gap beside monitors of unequal height.
    if (QScreen* primary = QGuiApplication::primaryScreen())
        return primary;
    return screens.isEmpty() ? nullptr : screens.first();
}

QRectF usableFrame(QScreen* screen)
{
    if (!screen)
        return {};
    QList<std::pair<QRectF, QRectF>> all;
    for (QScreen* s : QGuiApplication::screens())
        all.append({QRectF(s->geometry()), QRectF(s->availableGeometry())});
    return Placement::usableFrame(all, QRectF(screen->geometry()), QRectF(screen->availableGeometry()));
}

QRectF pointerInTopLeft()
{
    return QRectF(QCursor::pos(), QSizeF(0, 18));
}

QRectF flipRect(const QRectF& rect)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    return flipRect(rect, screens.isEmpty() ? 0 : screens.first()->geometry().height());
}

} // namespace vantrop
