// The results of an entry's translation card: the translation, its term type, its direction and how far the text
// was clipped.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vantrop {

// Main thread only; owned by its entry. Every published property has its NOTIFY signal, and each change of a
// published field also emits changed() once.
class AskTranslationCard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by an ask entry")
    Q_PROPERTY(bool hasTranslation READ hasTranslation NOTIFY translationChanged FINAL)
    Q_PROPERTY(QString translation READ translationText NOTIFY translationChanged FINAL)
    Q_PROPERTY(bool toEnglish READ toEnglish NOTIFY toEnglishChanged FINAL)
    // -1 when the text was not clipped.
    Q_PROPERTY(int clippedLength READ clippedLengthValue NOTIFY clippedLengthChanged FINAL)
public:
    explicit AskTranslationCard(QObject* parent);

    const std::optional<QString>& translation() const { return m_translation; }
    void setTranslation(std::optional<QString> translation);
    bool hasTranslation() const { return m_translation.has_value(); }
    QString translationText() const { return m_translation.value_or(QString()); }
    // Plain: reported with the translation; not published.
    const std::optional<QString>& termType() const { return m_termType; }
    void setTermType(std::optional<QString> type) { m_termType = std::move(type); }
    bool toEnglish() const { return m_toEnglish; }
    void setToEnglish(bool toEnglish);
    const std::optional<int>& clippedLength() const { return m_clippedLength; }
    void setClippedLength(std::optional<int> length);
    int clippedLengthValue() const { return m_clippedLength.value_or(-1); }

Q_SIGNALS:
    // Once for every change of a published field.
    void changed();
    void translationChanged();
    void toEnglishChanged();
    void clippedLengthChanged();

private:
    template <typename T> void publish(T& field, T value, void (AskTranslationCard::*signal)());

    std::optional<QString> m_translation;
    std::optional<QString> m_termType;
    bool m_toEnglish = false;
    std::optional<int> m_clippedLength;
};

} // namespace vantrop
