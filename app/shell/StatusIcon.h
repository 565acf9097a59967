// The status item's icon: the logo mark in the panel's tint, dimmed while signed out or paused, with an amber dot
// while saves wait to be sent.
#pragma once

#include "platform/portal/DesktopSettings.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>

#include <array>
#include <optional>

namespace vantrop::StatusIcon {

struct Look {
    bool dim = false; // signed out or paused
    bool dot = false; // saves are waiting

    bool operator==(const Look&) const = default;
};

// The pixel sizes the icon is drawn at; trays pick the nearest (SNI hosts get all of them).
inline constexpr std::array<int, 7> sizes{16, 22, 24, 32, 48, 64, 128};

// sRGB 255, 197, 61.
inline const QColor dotColor = QColor(255, 197, 61);

// The glyph's tint: white on a dark panel, black on a light one; alpha 0.5 when dim, else 0.85.
QColor tint(Look look, bool darkPanel);

// The icon drawn natively at size × size pixels. The drawing is a 22-unit square (a panel row) holding an 18-unit
// image with the mark fitted and centred; the dot is 6 × 6 units in the image's lower right corner (1 unit from the
// right and bottom edges) inside a transparent ring 1.5 units wide.
QImage image(int size, Look look, bool darkPanel);
// image() as an icon, drawn at whatever size is asked for; it offers the sizes above.
QIcon icon(Look look, bool darkPanel);

// Whether the panel the tray sits in is dark: GNOME's top bar always is; elsewhere the panel follows the desktop's
// colour scheme (no preference is light). desktops is XDG_CURRENT_DESKTOP unless given.
bool panelIsDark(platform::ColorScheme scheme, const std::optional<QString>& desktops = std::nullopt);

} // namespace vantrop::StatusIcon
