// Contact sheets of the windows' menu for people to look at: build/snapshots/main-menu-light.png and -dark.png (the
// four menus side by side, settings and help off as in this build).
#include "app/shell/MainMenu.h"

#include "MenuSheet.h"
#include "support/SnapshotLanguage.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QStyle>

#include <gtest/gtest.h>

namespace vantrop {
namespace {

QImage sheet(bool dark)
{
    const QPalette palette = dark ? test::darkMenuPalette() : QApplication::style()->standardPalette();
    MainMenuActions actions;
    actions.quit = [] {};
    MainMenu menu(actions);
    std::vector<std::pair<QString, QImage>> menus;
    for (QAction* action : menu.menu()->actions())
        if (QMenu* submenu = action->menu())
            menus.emplace_back(action->text(), test::grabMenu(*submenu, palette));
    int width = 16, height = 0;
    for (const auto& [title, image] : menus) {
        width += image.width() + 16;
        height = std::max(height, image.height());
    }
    QImage out(width, height + 48, QImage::Format_ARGB32_Premultiplied);
    out.fill(palette.color(QPalette::Window));
    QPainter p(&out);
    p.setPen(palette.color(QPalette::WindowText));
    int x = 16;
    for (const auto& [title, image] : menus) {
        p.drawText(x, 20, title);
        p.drawImage(x, 32, image);
        x += image.width() + 16;
    }
    return out;
}

TEST(MainMenuSheet, RendersBothAppearances)
{
    QDir().mkpath(vantrop::test::snapshotFolder());
    for (bool dark : {false, true}) {
        const QImage image = sheet(dark);
        const QString path =
            (vantrop::test::snapshotFolder() + QStringLiteral("/main-menu-%1.png")).arg(dark ? "dark" : "light");
        ASSERT_TRUE(image.save(path)) << path.toStdString();
    }
}

} // namespace
} // namespace vantrop
