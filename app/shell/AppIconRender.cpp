// Build tool: writes the application icon (the kit's brand tile) as PNG files, one per hicolor size:
//   vantrop_icon_render <folder> <size>...   →   <folder>/<size>x<size>/apps/app.vantrop.Vantrop.png
#include "app/ui/BrandMark.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

int main(int argc, char** argv)
{
    // Set before the QGuiApplication is built, because Qt picks its platform plugin in that
    // constructor; offscreen lets the tool run on a build machine without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: vantrop_icon_render <folder> <size>...\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        // toInt gives 0 for text that is no number, so "abc" is refused together with 0 and
        // negative sizes, while 1024 itself still passes. Icons for the sizes before a refused one
        // are already written by then.
        const int size = QByteArray(argv[i]).toInt();
        if (size <= 0 || size > 1024)
            return 2;
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the image is saved.
            QPainter painter(&image);
            vantrop::BrandTile::draw(painter, QRectF(0, 0, size, size));
        }
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        if (!QDir().mkpath(dir) || !image.save(dir + QStringLiteral("/app.vantrop.Vantrop.png"))) {
            std::fprintf(stderr, "vantrop_icon_render: cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
