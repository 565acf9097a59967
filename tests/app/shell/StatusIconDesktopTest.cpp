// The status icon as trays draw it (QPixmap needs the desktop session's display).
#include "app/shell/StatusIcon.h"

#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

using namespace vantrop;
using Look = StatusIcon::Look;

namespace {

// The icon holds no pictures: what a tray asks for, at any size (one between the offered ones too), is drawn then and
// is exactly image() at that size; SNI hosts read the offered sizes.
TEST(StatusIconDesktop, IconDrawsTheAskedSize)
{
    struct Case {
        const char* name;
        Look look;
        bool darkPanel;
        int size;
    };
    const Case cases[] = {
        {"panel row on light", {false, false}, false, 22},
        {"dim with the dot on dark", {true, true}, true, 32},
        {"between offered sizes", {false, true}, false, 20},
        {"largest offered", {false, false}, true, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QIcon icon = StatusIcon::icon(c.look, c.darkPanel);
        const QImage drawn =
            icon.pixmap(QSize(c.size, c.size)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(drawn, StatusIcon::image(c.size, c.look, c.darkPanel));
        // Painted into a wider rectangle: the square icon, centred.
        QImage wide(c.size * 2, c.size, QImage::Format_ARGB32_Premultiplied);
        wide.fill(Qt::transparent);
        {
            QPainter painter(&wide);
            icon.paint(&painter, wide.rect());
        }
        EXPECT_EQ(wide.copy(c.size / 2, 0, c.size, c.size), StatusIcon::image(c.size, c.look, c.darkPanel));
        // On a screen scaled by 2: drawn at twice the pixels, not enlarged.
        QImage scaled(c.size * 4, c.size * 2, QImage::Format_ARGB32_Premultiplied);
        scaled.setDevicePixelRatio(2);
        scaled.fill(Qt::transparent);
        {
            QPainter painter(&scaled);
            icon.paint(&painter, QRect(0, 0, c.size * 2, c.size));
        }
        QImage middle = scaled.copy(c.size, 0, c.size * 2, c.size * 2);
        middle.setDevicePixelRatio(1);
        EXPECT_EQ(middle, StatusIcon::image(c.size * 2, c.look, c.darkPanel));
    }
    QList<QSize> offered;
    for (int size : StatusIcon::sizes)
        offered.append(QSize(size, size));
    EXPECT_EQ(StatusIcon::icon({}, false).availableSizes(), offered);
}

} // namespace
