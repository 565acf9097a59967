// Contact sheets of the auto pop-up's consent box for people to look at: build/snapshots/autopop-consent-light.png
// and -dark.png.
#include "app/shell/AppDelegate.h"
#include "core/foundation/L.h"

#include "MenuSheet.h"
#include "support/SnapshotLanguage.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QStyle>
#include <QStyleFactory>

#include <gtest/gtest.h>

namespace vantrop {
namespace {

// The box is drawn without being shown. Only its width and the saving of the image are checked;
// the look is left to the eye.
TEST(AutoPopConsentSheet, RendersBothAppearances)
{
    L::setLanguage(test::snapshotLanguage());
    QDir().mkpath(vantrop::test::snapshotFolder());
    for (bool dark : {false, true}) {
        const std::unique_ptr<QMessageBox> box = AppDelegate::makeAutoPopConsentBox();
        // Fusion draws from the palette, so the dark colours take effect whatever style the
        // desktop uses.
        box->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        const QPalette palette = dark ? test::darkMenuPalette() : QApplication::style()->standardPalette();
        box->setPalette(palette);
        // A style set on a widget does not reach its children, so each one gets it by hand.
        for (QWidget* child : box->findChildren<QWidget*>()) {
            child->setStyle(box->style());
            child->setPalette(palette);
        }
        // Polishing and sizing come before the grab because no show event does them here.
        box->ensurePolished();
        box->adjustSize();
        const QImage image = box->grab().toImage();
        EXPECT_GT(image.width(), 200);
        const QString path =
            (vantrop::test::snapshotFolder() + QStringLiteral("/autopop-consent-%1.png")).arg(dark ? "dark" : "light");
        ASSERT_TRUE(image.save(path)) << path.toStdString();
    }
}

} // namespace
} // namespace vantrop
