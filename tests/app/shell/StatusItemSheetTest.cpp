// Contact sheets of the status item for people to look at: build/snapshots/status-item-light.png and -dark.png
// (every look of the icon at every size on its panel, and the menu). Nothing is compared pixel by pixel.
#include "app/shell/StatusIcon.h"
#include "app/shell/StatusItemController.h"

#include "MenuSheet.h"
#include "support/SnapshotLanguage.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <gtest/gtest.h>

using namespace vantrop;

namespace {

// Fills in a state that shows as many kinds of rows as possible on one sheet: three hot keys,
// waiting saves, a title too long to fit, a disabled Help and an application whose text cannot be
// read. When not signed in, only the email is left out, so the two menus differ just by the
// sign-in state.
StatusMenuState sampleState(bool signedIn)
{
    StatusMenuState state;
    if (signedIn)
        state.email = QStringLiteral("reader@example.org");
    state.screenshotHotkey = HotkeyGesture::parse(QStringLiteral("⇧⌘1"));
    state.clipboardHotkey = HotkeyGesture::parse(QStringLiteral("⌃⌥C"));
    state.writeBoxHotkey = HotkeyGesture::parse(QStringLiteral("⌘F5"));
    state.keepsLibrary = true;
    state.pending = 3;
    state.canHelp = false;
    state.recent = {
        {QStringLiteral("a sentence long enough to be cut before its end, really"), QStringLiteral("sentence")}};
    state.autoPop.mode = AutoPopMode::chosen;
    state.autoPop.nativeName = QStringLiteral("Japanese");
    state.autoPop.app =
        AutoPopMenu::App{QStringLiteral("org.example.editor"), QStringLiteral("Editor"), true, false, false};
    return state;
}

// Draws one sheet from top to bottom: the icons on a light panel, the icons on a dark panel, then
// the menus side by side. The menus are grabbed first, because the size of the sheet depends on
// theirs. The dark argument sets the palette of the sheet and the menus; both panel tints appear
// on either sheet.
QImage sheet(bool dark)
{
    const QPalette palette = dark ? test::darkMenuPalette() : QApplication::style()->standardPalette();
    const int columns = int(StatusIcon::sizes.size());
    const QList<std::pair<const char*, StatusIcon::Look>> looks = {
        {"plain", {false, false}}, {"dim", {true, false}}, {"dot", {false, true}}, {"dim + dot", {true, true}}};
    // Icons: one band per panel tint, one row per look, one column per size (drawn at 1:1 and at 4:1 for 22 px).
    const int cell = 140;
    // Four looks give 24 + 4 * 140 = 584 px a band. A row of 140 holds the 128 px icon, which
    // starts 4 px down and ends at 132.
    const int band = 24 + int(looks.size()) * cell;
    std::vector<QImage> menus;
    for (bool signedIn : {true, false}) {
        StatusMenuState state = sampleState(signedIn);
        // The controller lives for one turn of the loop and takes its menus with it, so everything
        // is turned into images before the turn ends. Its state hook holds its own copy of the
        // state, and chosen commands are dropped.
        StatusItemController controller({[state] { return state; }, [](const StatusCommand&) {}});
        QMenu& menu = controller.menu();
        menus.push_back(test::grabMenu(menu, palette));
        for (QMenu* sub : menu.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
            // A submenu that was never shown has neither its style applied nor a fitting size, so
            // both are done by hand before it is grabbed.
            sub->ensurePolished();
            sub->resize(sub->sizeHint());
            menus.push_back(sub->grab().toImage());
        }
    }
    int menuWidth = 0, menuHeight = 0;
    for (const QImage& m : menus) {
        // The 16 px are the gap that follows each menu when they are drawn.
        menuWidth += m.width() + 16;
        menuHeight = std::max(menuHeight, m.height());
    }
    // The wider of the two parts decides. The icon part counts 120 px for the row label, 70 for
    // each size and 140 for the enlarged copy.
    const int width = std::max(120 + columns * 70 + 140, menuWidth + 16);
    // The bands start at y = 8 and take 1168 px, so the menus begin at 1176 + 28 = 1204. The extra
    // 60 px cover this and leave 24 px below the tallest menu.
    QImage out(width, 2 * band + menuHeight + 60, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined content, so the sheet is filled before anything is drawn on it.
    out.fill(palette.color(QPalette::Window));
    QPainter p(&out);
    p.setPen(palette.color(QPalette::WindowText));
    int y = 8;
    for (bool darkPanel : {false, true}) {
        // Each band is painted 8 px short, which leaves a strip of the sheet's own background
        // between the two.
        p.fillRect(QRect(0, y, width, band - 8), darkPanel ? QColor(30, 30, 30) : QColor(236, 236, 236));
        p.setPen(darkPanel ? Qt::white : Qt::black);
        p.drawText(8, y + 16,
                   darkPanel ? QStringLiteral("dark panel: white tint") : QStringLiteral("light panel: dark tint"));
        for (int row = 0; row < looks.size(); ++row) {
            const int top = y + 24 + row * cell;
            p.drawText(8, top + 20, QString::fromUtf8(looks[row].first));
            int x = 120;
            for (int size : StatusIcon::sizes) {
                p.drawImage(x, top + 4, StatusIcon::image(size, looks[row].second, darkPanel));
                // Icons smaller than 22 px still take a column of 22, so they don't crowd
                // together.
                x += std::max(size, 22) + 14;
            }
            const QImage zoom = StatusIcon::image(22, looks[row].second, darkPanel);
            p.drawImage(QRect(x + 10, top + 4, 88, 88), zoom); // 22 px at 4:1: the pixels a tray shows
        }
        y += band;
    }
    // The last band left the pen white, which could not be read on the light sheet's background.
    p.setPen(palette.color(QPalette::WindowText));
    p.drawText(8, y + 16,
               QStringLiteral("menu signed in and its submenus; menu signed out (3 waiting, help not built yet)"));
    int x = 8;
    for (const QImage& m : menus) {
        p.drawImage(x, y + 28, m);
        x += m.width() + 16;
    }
    return out;
}

TEST(StatusItemSheet, RendersBothAppearances)
{
    // QImage::save() does not create missing folders, so the folder is made first.
    QDir().mkpath(vantrop::test::snapshotFolder());
    for (bool dark : {false, true}) {
        const QImage image = sheet(dark);
        const QString path =
            (vantrop::test::snapshotFolder() + QStringLiteral("/status-item-%1.png")).arg(dark ? "dark" : "light");
        // The only thing that can fail here is writing the file. A failure on the light sheet ends
        // the test before the dark one is drawn.
        ASSERT_TRUE(image.save(path)) << path.toStdString();
    }
}

} // namespace
