// What a done translation card's body shows: the translation, what its speak button reads and the clip note.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

// Main thread only; owned by an ask card presenter, which hands it each new state of its section.
class AskCardTranslationBody : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by an ask card presenter")
    Q_PROPERTY(QString translationText READ translationText NOTIFY viewChanged FINAL)
    // What the speak button reads: the translation into English, else the question with white space collapsed.
    Q_PROPERTY(QString translationSpeech READ translationSpeech NOTIFY viewChanged FINAL)
    // The note under a clipped translation; empty unless the text was clipped.
    Q_PROPERTY(QString clipNote READ clipNote NOTIFY viewChanged FINAL)
public:
    struct State {
        QString translationText;
        QString translationSpeech;
        QString clipNote;

        bool operator==(const State&) const = default;
    };

    explicit AskCardTranslationBody(QObject* parent);

    // Announces viewChanged when the state differs from the one shown.
    void setState(State state);

    QString translationText() const { return m_state.translationText; }
    QString translationSpeech() const { return m_state.translationSpeech; }
    QString clipNote() const { return m_state.clipNote; }

Q_SIGNALS:
    void viewChanged();

private:
    State m_state;
};

} // namespace vantrop
