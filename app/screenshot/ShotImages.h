// The frozen pictures of the overlays, served to their views as "image://vantrop-shot/<id>".
#pragma once

#include <QImage>
#include <QString>
#include <QUrl>

class QQmlEngine;

namespace vantrop::ShotImages {

// Keeps the picture until removed and returns its address; installs the engine's image provider on first use.
// Main thread.
QUrl add(QQmlEngine& engine, const QImage& image);
void remove(const QUrl& source);

} // namespace vantrop::ShotImages
