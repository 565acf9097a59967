/*
 * Holds the values the QML view binds to and signals only real changes, so a mouse move that
 * leaves the highlight as it was wakes no binding.
 */
#include "app/screenshot/OverlayModel.h"

namespace vantrop {

OverlayModel::OverlayModel(QUrl imageSource, QObject* parent) : QObject(parent), m_imageSource(std::move(imageSource))
{}

void OverlayModel::setReady(int wordCount)
{
    // The first call passes even with zero words, because m_recognizing is still true.
    if (!m_recognizing && m_wordCount == wordCount) {
        return;
    }
    m_recognizing = false;
    m_wordCount = wordCount;
    Q_EMIT hintChanged();
}

void OverlayModel::setRegion(const std::vector<QRectF>& rects)
{
    QVariantList region;
    region.reserve(qsizetype(rects.size()));
    for (const QRectF& rect : rects) {
        region.append(rect);
    }
    if (region == m_region) {
        return;
    }
    m_region = std::move(region);
    Q_EMIT regionChanged();
}

} // namespace vantrop
