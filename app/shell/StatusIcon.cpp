#include "app/shell/StatusIcon.h"

#include "app/ui/BrandMark.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vantrop::StatusIcon {

QColor tint(Look look, bool darkPanel)
{
    QColor color = darkPanel ? QColor(Qt::white) : QColor(Qt::black);
    color.setAlphaF(look.dim ? 0.5f : 0.85f);
    return color;
}

QImage image(int size, Look look, bool darkPanel)
{
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal unit = qreal(size) / 22;
    const QRectF frame(2 * unit, 2 * unit, 18 * unit, 18 * unit);
    // The mark is drawn opaque and tinted as a whole, so overlapping shapes never double the alpha.
    BrandMark::draw(painter, frame, Qt::black);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(picture.rect(), tint(look, darkPanel));
    if (look.dot) {
        const QRectF dot(frame.right() - 7 * unit, frame.bottom() - 7 * unit, 6 * unit, 6 * unit);
        const qreal ring = 1.5 * unit;
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        QPainterPath cut;
        cut.addEllipse(dot.adjusted(-ring, -ring, ring, ring));
        painter.fillPath(cut, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        QPainterPath spot;
        spot.addEllipse(dot);
        painter.fillPath(spot, dotColor);
    }
    return picture;
}

QIcon icon(Look look, bool darkPanel)
{
    QIcon result;
    for (int size : sizes)
        result.addPixmap(QPixmap::fromImage(image(size, look, darkPanel)));
    return result;
}

bool panelIsDark(platform::ColorScheme scheme, const std::optional<QString>& desktops)
{
    const QString names = desktops.value_or(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
    for (const QString& name : names.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (name.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return scheme == platform::ColorScheme::preferDark;
}

} // namespace vantrop::StatusIcon
