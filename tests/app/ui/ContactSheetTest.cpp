// Renders the kit into PNG contact sheets for people to look at (build/snapshots/ui-kit-light.png and -dark.png,
// and @2x ones from the run at twice the scale).
// Nothing is compared pixel by pixel.
#include "app/ui/Appearance.h"
#include "app/ui/BrandMark.h"
#include "app/ui/Icon.h"

#include "support/QuickViews.h"
#include "support/SnapshotLanguage.h"

#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

using namespace vantrop;

namespace {

// The kit is drawn by this one QML document, and the test below feeds it the icon names, grabs it
// once per appearance and adds the tray icons underneath. The icons property is required, so the
// document cannot be created without it. The height follows the column plus 32, that is 16 above
// and 16 below, so a new row makes the picture taller without further changes. The colours come
// from Ui.Palette, which is how an appearance reaches the drawing.
const char* const sheet = R"qml(
import QtQuick
import Vantrop.Ui as Ui

Rectangle {
    id: sheet
    required property var icons
    width: 760
    height: column.implicitHeight + 32
    color: Ui.Palette.window

    component Caption: Text { color: Ui.Palette.textMuted; font.pixelSize: 11 }

    Column {
        id: column
        x: 16; y: 16
        spacing: 14

        Caption { text: "Icons at 24, stroked" }
        Grid {
            columns: 8; spacing: 6
            Repeater {
                model: sheet.icons
                delegate: Column {
                    width: 86; spacing: 2
                    Ui.IconView { icon: modelData; size: 24; color: Ui.Palette.text; anchors.horizontalCenter: parent.horizontalCenter }
                    Text { text: modelData; color: Ui.Palette.textSecondary; font.pixelSize: 9; anchors.horizontalCenter: parent.horizontalCenter }
                }
            }
        }
        Caption { text: "Icons at 16, filled, accent; at 12" }
        Row {
            spacing: 6
            Repeater { model: sheet.icons; delegate: Ui.IconView { icon: modelData; size: 16; filled: true; color: Ui.Palette.accent } }
        }
        Row {
            spacing: 8
            Repeater { model: sheet.icons; delegate: Ui.IconView { icon: modelData; size: 12; color: Ui.Palette.text } }
        }

        Caption { text: "VanButton: primary, pressed, disabled; secondary, pressed, disabled; small" }
        Row {
            spacing: 8
            Ui.VanButton { text: "Save" }
            Ui.VanButton { text: "Save"; down: true }
            Ui.VanButton { text: "Save"; enabled: false }
            Ui.VanButton { text: "Cancel"; kind: Ui.VanButton.Secondary }
            Ui.VanButton { text: "Cancel"; kind: Ui.VanButton.Secondary; down: true }
            Ui.VanButton { text: "Cancel"; kind: Ui.VanButton.Secondary; enabled: false }
            Ui.VanButton { text: "Small"; size: Ui.VanButton.Small }
            Ui.VanButton { text: "Small"; size: Ui.VanButton.Small; kind: Ui.VanButton.Secondary }
        }

        Caption { text: "IconButton: idle, active, disabled, disabled active; Spinner" }
        Row {
            spacing: 8
            Ui.IconButton { icon.name: "copy"; label: "Copy" }
            Ui.IconButton { icon.name: "star"; label: "Star"; active: true }
            Ui.IconButton { icon.name: "volume2"; label: "Speak"; enabled: false }
            Ui.IconButton { icon.name: "bookmarkCheck"; label: "Saved"; active: true; enabled: false }
            Ui.Spinner { anchors.verticalCenter: parent.verticalCenter }
        }

        Caption { text: "BrandTile at 28, 48 and 96" }
        Row {
            spacing: 12
            Ui.BrandTile { size: 28 }
            Ui.BrandTile { size: 48 }
            Ui.BrandTile { size: 96 }
        }

        Caption { text: "Snack pill (light shadow in every appearance); cut to its pixels, as without a compositor" }
        Row {
            spacing: 16
            Rectangle {
                width: pill.implicitWidth; height: pill.implicitHeight; color: Ui.Palette.subtle
                Ui.SnackPill { id: pill; text: "Saved to your library" }
            }
            Rectangle {
                width: cut.implicitWidth; height: cut.implicitHeight; color: Ui.Palette.subtle
                Ui.SnackPill { id: cut; text: "Saved to your library"; cutToCapsule: true }
            }
        }

        Caption { text: "Sign-in buttons (the providers' marks are not drawn by us)" }
        Column {
            spacing: 8
            Ui.BrandSignInButton { width: 280; brand: Ui.BrandSignInButton.Google; title: "Continue with Google" }
            Ui.BrandSignInButton { width: 280; brand: Ui.BrandSignInButton.Apple; title: "Continue with Apple" }
            Ui.BrandSignInButton { width: 280; brand: Ui.BrandSignInButton.Apple; title: "Disabled"; enabled: false }
        }
    }
}
)qml";

// The tray icon in both tints, at three sizes, on a dark and a light strip, under the sheet.
QImage withTrayIcons(const QImage& picture)
{
    // Leaves 8 above and below the largest icon: (80 - 64) / 2.
    const int strip = 80;
    QImage result(picture.width(), picture.height() + strip, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::white);
    QPainter painter(&result);
    painter.drawImage(0, 0, picture);
    const int top = picture.height();
    // The left half is dark for the white icons and the right half light for the black ones, so
    // both tints stand out.
    painter.fillRect(0, top, picture.width() / 2, strip, QColor(30, 30, 30));
    painter.fillRect(picture.width() / 2, top, picture.width() / 2, strip, QColor(235, 235, 235));
    // With the sheet 760 wide, the white icons start at 16, 58 and 118, and the last ends at 182,
    // well within the dark half of 380.
    int x = 16;
    for (const QColor tint : {QColor(Qt::white), QColor(Qt::black)}) {
        for (const int size : {18, 36, 64}) {
            // Centred in the strip: the offsets from its top are 31, 22 and 8 for the sizes 18, 36
            // and 64.
            painter.drawImage(x, top + (strip - size) / 2, BrandMark::image(QSize(size, size), tint));
            x += size + 24;
        }
        // Moves to the light half for the second tint: 380 + 16 = 396, then 438 and 498.
        x = picture.width() / 2 + 16;
    }
    return result;
}

TEST(ContactSheet, RendersTheKitInLightAndDark)
{
    const QString folder = vantrop::test::snapshotFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList icons;
    // Taken from the enumeration itself, so a newly added icon appears on the sheet without a
    // change here. Names are passed because the QML picks its icons by name.
    for (const Icon icon : allCases<Icon>())
        icons.append(iconName(icon));

    test::QuickViews views;
    QList<QImage> pictures;
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        // Set before the view is created, so the sheet is drawn in this appearance from the start.
        Theme::shared().setOverride(appearance);
        auto view = views.show(QString::fromUtf8(sheet), {{QStringLiteral("icons"), icons}});
        ASSERT_TRUE(view);
        const QImage picture = withTrayIcons(view->grabWindow());
        // An empty grab would otherwise only show up as a file that cannot be saved.
        ASSERT_FALSE(picture.isNull());
        // A run at twice the scale (QT_SCALE_FACTOR=2) writes ui-kit-light@2x.png and ui-kit-dark@2x.png.
        const QString scale = view->devicePixelRatio() > 1 ? u"@%1x"_qs.arg(view->devicePixelRatio()) : QString();
        const QString path =
            folder + (isDark(appearance) ? u"/ui-kit-dark%1.png"_qs : u"/ui-kit-light%1.png"_qs).arg(scale);
        ASSERT_TRUE(picture.save(path)) << path.toStdString();
        // The loop order matters for the comparison at the end: index 0 is light and index 1 is
        // dark.
        pictures.append(picture);
    }
    // Gives the shared Theme back to the tests that follow in the same process. The pictures are
    // already taken, so the check below is not affected; its pixel at (4, 4) lies in the 16-wide
    // margin, where only the window colour is drawn.
    Theme::shared().setOverride(std::nullopt);
    // Only that the appearance reached the drawing: the window backgrounds differ.
    EXPECT_NE(pictures[0].pixelColor(4, 4), pictures[1].pixelColor(4, 4));
}

} // namespace
