// What one monitor's overlay view shows: the frozen picture, the highlight and the hint.
#pragma once

#include <QObject>
#include <QRectF>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vantrop {

class OverlayModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screenshot overlay")
    Q_PROPERTY(QUrl imageSource READ imageSource CONSTANT FINAL)
    Q_PROPERTY(bool recognizing READ recognizing NOTIFY hintChanged FINAL)
    Q_PROPERTY(int wordCount READ wordCount NOTIFY hintChanged FINAL)
    Q_PROPERTY(QVariantList region READ region NOTIFY regionChanged FINAL)
public:
    explicit OverlayModel(QUrl imageSource, QObject* parent = nullptr);

    QUrl imageSource() const { return m_imageSource; }
    // True until the monitor's recognition has ended; then the hint shows the number of words.
    bool recognizing() const { return m_recognizing; }
    int wordCount() const { return m_wordCount; }
    // The highlight: rectangles (QRectF) in the view's points, shown undimmed inside an accent outline.
    QVariantList region() const { return m_region; }

    void setReady(int wordCount);
    void setRegion(const std::vector<QRectF>& rects);

Q_SIGNALS:
    void hintChanged();
    void regionChanged();

private:
    QUrl m_imageSource;
    bool m_recognizing = true;
    int m_wordCount = 0;
    QVariantList m_region;
};

} // namespace vantrop
