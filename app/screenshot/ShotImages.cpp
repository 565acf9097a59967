/*
 * Gives views an address for an in-memory picture: add() files the image in one store under a
 * fresh number, the provider looks that number up when the address is loaded, and remove() drops
 * the entry. All engines share the store, and its mutex guards both the map and the counter.
 */
#include "app/screenshot/ShotImages.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QQmlEngine>
#include <QQuickImageProvider>

namespace vantrop::ShotImages {

namespace {

const QString providerName = QStringLiteral("vantrop-shot");

// The pictures by id; the provider may be asked from the scene graph's loader threads.
struct Store {
    QMutex mutex;
    QHash<QString, QImage> images;
    quint64 next = 0;
};

Store& store()
{
    static Store shared;
    return shared;
}

class Provider final : public QQuickImageProvider {
public:
    Provider() : QQuickImageProvider(QQuickImageProvider::Image) {}

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override
    {
        QImage image;
        {
            QMutexLocker lock(&store().mutex);
            // An unknown id gives a null image. The copy shares its pixels, so the lock is held
            // briefly and scaling happens outside it.
            image = store().images.value(id);
        }
        if (size) {
            *size = image.size();
        }
        if (!image.isNull() && requestedSize.isValid() && requestedSize != image.size()) {
            return image.scaled(requestedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        return image;
    }
};

} // namespace

QUrl add(QQmlEngine& engine, const QImage& image)
{
    if (!engine.imageProvider(providerName)) {
        engine.addImageProvider(providerName, new Provider);
    }
    QMutexLocker lock(&store().mutex);
    // Numbers start at 1 and are not reused, so a picture cached under an old address cannot stand
    // in for a new one.
    const QString id = QString::number(++store().next);
    store().images.insert(id, image);
    return QUrl(QStringLiteral("image://%1/%2").arg(providerName, id));
}

void remove(const QUrl& source)
{
    QMutexLocker lock(&store().mutex);
    store().images.remove(source.path().mid(1));
}

} // namespace vantrop::ShotImages
