// The line icons of every window, drawn from Lucide's path data in a 24 by 24 box.
#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <optional>

namespace vantrop {

// Each case's raw value is its path data (app/ui/IconData.h).
enum class Icon {
    x,
    copy,
    pin,
    volume2,
    rotateCw,
    loaderCircle,
    clipboard,
    pencil,
    scanText,
    triangleAlert,
    chevronRight,
    chevronLeft,
    check,
    lock,
    settings,
    maximize2,
    minimize2,
    shieldCheck,
    spellCheck,
    cornerDownLeft,
    eye,
    eyeOff,
    bookmarkPlus,
    bookmarkCheck,
    arrowUp,
    chevronDown,
    keyboard,
    star,
    arrowDown,
    chevronUp,
    lightbulb,
    brushCleaning,
};

// The case name ("volume2"), as QML views name an icon.
QString iconName(Icon icon);
std::optional<Icon> iconNamed(const QString& name);

// An icon as a shape scaled to any rectangle.
struct IconShape {
    Icon icon;

    // The path data read again and scaled by (width / 24, height / 24) about the origin; the rectangle's origin is
    // not added.
    QPainterPath path(const QRectF& rect) const;
};

} // namespace vantrop

#include "app/ui/IconData.h"
