/*
 * Draws the tray glyph on demand. icon() wraps a look and a panel shade in an engine that stores
 * no pixels; when Qt asks that engine for a paint or a pixmap, it calls image(), which draws the
 * mark, recolours it with tint() and cuts in the dot. The shade comes from the caller, who can get
 * it from panelIsDark(). An icon keeps the look and shade it was made with, so a change of either
 * needs a new one.
 */
#include "app/shell/StatusIcon.h"

#include "app/ui/BrandMark.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

namespace vantrop::StatusIcon {
namespace {

// Draws the icon at the size asked for when the tray asks, so the process keeps no picture of every size.
class Engine final : public QIconEngine {
public:
    Engine(Look look, bool darkPanel) : m_look(look), m_darkPanel(darkPanel) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(rect.width(), rect.height());
        if (side <= 0)
            return;
        // Centres the square in a rect that is wider or taller: 30 × 22 at the origin gives side
        // 22 and corner (4, 0).
        const QPoint corner(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2);
        // Drawn at the device's pixels (a scaled screen), placed at the logical size.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // With side 22 and ratio 1.5 this makes 33 pixels, which setDevicePixelRatio() brings back
        // to 22 logical ones.
        QImage picture = image(qRound(side * ratio), m_look, m_darkPanel);
        picture.setDevicePixelRatio(ratio);
        painter->drawImage(corner, picture);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        // An empty size gets a null pixmap, since a painter cannot start on an image without
        // pixels.
        return side > 0 ? QPixmap::fromImage(image(side, m_look, m_darkPanel)) : QPixmap();
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> list;
        for (int size : sizes)
            list.append(QSize(size, size));
        return list;
    }

    QIconEngine* clone() const override { return new Engine(*this); }
    QString key() const override { return QStringLiteral("vantrop.status"); }

private:
    Look m_look;
    bool m_darkPanel;
};

} // namespace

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
    // At size 44 a unit is 2 pixels, so the frame runs from 4 to 40.
    const qreal unit = qreal(size) / 22;
    const QRectF frame(2 * unit, 2 * unit, 18 * unit, 18 * unit);
    // The mark is drawn opaque and tinted as a whole, so overlapping shapes never double the alpha.
    BrandMark::draw(painter, frame, Qt::black);
    // SourceIn keeps the mark's coverage and takes the fill's colour, so the black above serves
    // only as a mask.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(picture.rect(), tint(look, darkPanel));
    if (look.dot) {
        const QRectF dot(frame.right() - 7 * unit, frame.bottom() - 7 * unit, 6 * unit, 6 * unit);
        const qreal ring = 1.5 * unit;
        // The ring is erased before the dot is drawn, and the mode must go back to SourceOver, or
        // the dot would be erased too.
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
    // QIcon takes ownership of the engine.
    return QIcon(new Engine(look, darkPanel));
}

bool panelIsDark(platform::ColorScheme scheme, const std::optional<QString>& desktops)
{
    // The list is split at colons, so "ubuntu:GNOME" matches on its second name whatever the
    // scheme; with no names the scheme decides.
    const QString names = desktops.value_or(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
    for (const QString& name : names.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (name.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return scheme == platform::ColorScheme::preferDark;
}

} // namespace vantrop::StatusIcon
