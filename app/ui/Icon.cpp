/*
 * Finds icons by case or by exact name with a linear scan of one table, and scales their path data
 * to a rectangle.
 */
#include "app/ui/Icon.h"

#include "app/ui/SVGPath.h"

#include <QTransform>

namespace vantrop {

QString iconName(Icon icon)
{
    for (const auto& [case_, name] : iconNames)
        if (case_ == icon)
            return QString::fromLatin1(name.data(), qsizetype(name.size()));
    return {};
}

std::optional<Icon> iconNamed(const QString& name)
{
    for (const auto& [case_, text] : iconNames)
        if (name == QLatin1StringView(text.data(), qsizetype(text.size())))
            return case_;
    return std::nullopt;
}

QPainterPath IconShape::path(const QRectF& rect) const
{
    const QPainterPath raw = parseSVGPath(rawValue(icon));
    // The axes scale separately: a rectangle of 12 by 24 halves x and leaves y as it is.
    return QTransform::fromScale(rect.width() / 24, rect.height() / 24).map(raw);
}

} // namespace vantrop
