// The translation service's answer in a capture window: the translation or the error, and how much it translated
// when it translated only the first part.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vantrop {

class CaptureDerived;

// Owned by the capture window's model; main thread only; only the controller writes it. Every property announces a
// real change only.
class CaptureAnswer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the capture window")
    Q_PROPERTY(QString translation READ translationText NOTIFY translationChanged FINAL)
    Q_PROPERTY(bool hasTranslation READ hasTranslation NOTIFY translationChanged FINAL)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged FINAL)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged FINAL)
    Q_PROPERTY(int clippedLength READ clippedLengthOrZero NOTIFY clippedLengthChanged FINAL)
public:
    // A change of the clip announces `derived` (which must outlive this object) changed as well.
    explicit CaptureAnswer(CaptureDerived* derived, QObject* parent = nullptr);

    const std::optional<QString>& translation() const { return m_translation; }
    QString translationText() const { return m_translation.value_or(QString()); }
    bool hasTranslation() const { return m_translation.has_value(); }
    void setTranslation(std::optional<QString> translation);
    const std::optional<QString>& error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    void setError(std::optional<QString> error);
    // The length (UTF-16 units) of the part the service translated when it translated only the first part.
    std::optional<qsizetype> clippedLength() const { return m_clippedLength; }
    int clippedLengthOrZero() const { return m_clippedLength ? int(*m_clippedLength) : 0; }
    void setClippedLength(std::optional<qsizetype> length);

Q_SIGNALS:
    void translationChanged();
    void errorChanged();
    void clippedLengthChanged();

private:
    CaptureDerived* m_derived;
    std::optional<QString> m_translation;
    std::optional<QString> m_error;
    std::optional<qsizetype> m_clippedLength;
};

} // namespace vantrop
