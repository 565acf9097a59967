#include "app/ui/Screens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace vantrop {

QRectF usableFrame(const QList<ScreenFrames>& screens, const ScreenFrames& screen)
{
    qreal inset = 0;
    for (const ScreenFrames& s : screens)
        inset = std::max(inset, s.frame.bottom() - s.visible.bottom());
    const qreal lowest = screen.frame.bottom() - inset;
    if (lowest >= screen.visible.bottom())
        return screen.visible;
    QRectF usable = screen.visible;
    usable.setHeight(std::max<qreal>(0, lowest - screen.visible.top()));
    return usable;
}

QRectF flipRect(const QRectF& rect, qreal firstScreenHeight)
{
    return QRectF(rect.x(), firstScreenHeight - rect.bottom(), rect.width(), rect.height());
}

QScreen* screenContaining(QPointF point)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens)
        if (QRectF(screen->geometry()).contains(point))
            return screen;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        return primary;
    return screens.isEmpty() ? nullptr : screens.first();
}

QRectF usableFrame(QScreen* screen)
{
    if (!screen)
        return {};
    QList<ScreenFrames> all;
    for (QScreen* s : QGuiApplication::screens())
        all.append({QRectF(s->geometry()), QRectF(s->availableGeometry())});
    return usableFrame(all, {QRectF(screen->geometry()), QRectF(screen->availableGeometry())});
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
