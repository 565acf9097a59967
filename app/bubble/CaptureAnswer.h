// The translation service's answer in a capture window: the translation or the error, how much it translated when
// it translated only the first part, the kind of term it found, and whether the express card answers instead.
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
    // The express service answered: its card shows in place of the translation.
    Q_PROPERTY(bool isExpress READ isExpress NOTIFY isExpressChanged FINAL)
    // The answer went into English: the way to the grammar check of the user's own English shows.
    Q_PROPERTY(bool showToGrammar READ showToGrammar NOTIFY showToGrammarChanged FINAL)
public:
    // A change of the clip or of the express flag announces `derived` (which must outlive this object) changed as
    // well.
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
    // The answer's term type ("word", "phrase", "sentence", ...); not published.
    const std::optional<QString>& termType() const { return m_termType; }
    void setTermType(std::optional<QString> termType) { m_termType = std::move(termType); }
    bool isExpress() const { return m_isExpress; }
    void setExpress(bool express);
    bool showToGrammar() const { return m_showToGrammar; }
    void setShowToGrammar(bool show);

Q_SIGNALS:
    void translationChanged();
    void errorChanged();
    void clippedLengthChanged();
    void isExpressChanged();
    void showToGrammarChanged();

private:
    CaptureDerived* m_derived;
    std::optional<QString> m_translation;
    std::optional<QString> m_error;
    std::optional<qsizetype> m_clippedLength;
    std::optional<QString> m_termType;
    bool m_isExpress = false;
    bool m_showToGrammar = false;
};

} // namespace vantrop
