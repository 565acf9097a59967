// Renders the kit into PNG contact sheets for people to look at (build/snapshots/ui-kit-light.png and -dark.png).
// Nothing is compared pixel by pixel.
#include "app/ui/Appearance.h"
#include "app/ui/BrandMark.h"
#include "app/ui/Icon.h"

#include "support/QuickViews.h"

#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

using namespace vantrop;

namespace {

const char* const sheet = R"qml(
import Vantrop.Ui
import QtQuick

Rectangle {
    id: sheet
    required property var icons
    width: 760
    height: column.implicitHeight + 32
    color: Palette.window

    component Caption: Text { color: Palette.textMuted; font.pixelSize: 11 }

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
                    IconView { icon: modelData; size: 24; color: Palette.text; anchors.horizontalCenter: parent.horizontalCenter }
                    Text { text: modelData; color: Palette.textSecondary; font.pixelSize: 9; anchors.horizontalCenter: parent.horizontalCenter }
                }
            }
        }
        Caption { text: "Icons at 16, filled, accent; at 12" }
        Row {
            spacing: 6
            Repeater { model: sheet.icons; delegate: IconView { icon: modelData; size: 16; filled: true; color: Palette.accent } }
        }
        Row {
            spacing: 8
            Repeater { model: sheet.icons; delegate: IconView { icon: modelData; size: 12; color: Palette.text } }
        }

        Caption { text: "VanButton: primary, pressed, disabled; secondary, pressed, disabled; small" }
        Row {
            spacing: 8
            VanButton { text: "Save" }
            VanButton { text: "Save"; down: true }
            VanButton { text: "Save"; enabled: false }
            VanButton { text: "Cancel"; kind: VanButton.Secondary }
            VanButton { text: "Cancel"; kind: VanButton.Secondary; down: true }
            VanButton { text: "Cancel"; kind: VanButton.Secondary; enabled: false }
            VanButton { text: "Small"; size: VanButton.Small }
            VanButton { text: "Small"; size: VanButton.Small; kind: VanButton.Secondary }
        }

        Caption { text: "IconButton: idle, active, disabled, disabled active; Spinner" }
        Row {
            spacing: 8
            IconButton { icon: "copy"; label: "Copy" }
            IconButton { icon: "star"; label: "Star"; active: true }
            IconButton { icon: "volume2"; label: "Speak"; enabled: false }
            IconButton { icon: "bookmarkCheck"; label: "Saved"; active: true; enabled: false }
            Spinner { anchors.verticalCenter: parent.verticalCenter }
        }

        Caption { text: "BrandTile at 28, 48 and 96" }
        Row {
            spacing: 12
            BrandTile { size: 28 }
            BrandTile { size: 48 }
            BrandTile { size: 96 }
        }

        Caption { text: "Snack pill (light shadow in every appearance)" }
        Rectangle {
            width: pill.implicitWidth; height: pill.implicitHeight; color: Palette.subtle
            SnackPill { id: pill; text: "Saved to your library" }
        }

        Caption { text: "Sign-in buttons (the providers' marks are not drawn by us)" }
        Column {
            spacing: 8
            BrandSignInButton { width: 280; brand: BrandSignInButton.Google; title: "Continue with Google" }
            BrandSignInButton { width: 280; brand: BrandSignInButton.Apple; title: "Continue with Apple" }
            BrandSignInButton { width: 280; brand: BrandSignInButton.Apple; title: "Disabled"; enabled: false }
        }
    }
}
)qml";

// The tray icon in both tints, at three sizes, on a dark and a light strip, under the sheet.
QImage withTrayIcons(const QImage& picture)
{
    const int strip = 80;
    QImage result(picture.width(), picture.height() + strip, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::white);
    QPainter painter(&result);
    painter.drawImage(0, 0, picture);
    const int top = picture.height();
    painter.fillRect(0, top, picture.width() / 2, strip, QColor(30, 30, 30));
    painter.fillRect(picture.width() / 2, top, picture.width() / 2, strip, QColor(235, 235, 235));
    int x = 16;
    for (const QColor tint : {QColor(Qt::white), QColor(Qt::black)}) {
        for (const int size : {18, 36, 64}) {
            painter.drawImage(x, top + (strip - size) / 2, BrandMark::image(QSize(size, size), tint));
            x += size + 24;
        }
        x = picture.width() / 2 + 16;
    }
    return result;
}

TEST(ContactSheet, RendersTheKitInLightAndDark)
{
    const QString folder = QStringLiteral(VANTROP_SNAPSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList icons;
    for (const Icon icon : allCases<Icon>())
        icons.append(iconName(icon));

    test::QuickViews views;
    QList<QImage> pictures;
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        Theme::shared().setOverride(appearance);
        auto view = views.show(QString::fromUtf8(sheet), {{QStringLiteral("icons"), icons}});
        ASSERT_TRUE(view);
        const QImage picture = withTrayIcons(view->grabWindow());
        ASSERT_FALSE(picture.isNull());
        const QString path = folder + (isDark(appearance) ? u"/ui-kit-dark.png"_qs : u"/ui-kit-light.png"_qs);
        ASSERT_TRUE(picture.save(path)) << path.toStdString();
        pictures.append(picture);
    }
    Theme::shared().setOverride(std::nullopt);
    // Only that the appearance reached the drawing: the window backgrounds differ.
    EXPECT_NE(pictures[0].pixelColor(4, 4), pictures[1].pixelColor(4, 4));
}

} // namespace
