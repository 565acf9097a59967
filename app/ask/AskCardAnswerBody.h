// What a done answer card's body shows: the best answer, its detail, the ways, the key terms and the tip.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

// Main thread only; owned by an ask card presenter, which hands it each new state of its section.
class AskCardAnswerBody : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by an ask card presenter")
    Q_PROPERTY(QString bestAnswer READ bestAnswer NOTIFY viewChanged FINAL)
    Q_PROPERTY(QString detail READ detail NOTIFY viewChanged FINAL)
    // The ways shown: {english, tag, note, saved, separated (a dashed rule above it)} each.
    Q_PROPERTY(QVariantList ways READ ways NOTIFY viewChanged FINAL)
    // Under the ways: "state.generating" before the second reply, the failure note when it failed, else empty.
    Q_PROPERTY(QString waysNote READ waysNote NOTIFY viewChanged FINAL)
    // The link that shows the hidden ways; empty when none are hidden.
    Q_PROPERTY(QString moreWaysText READ moreWaysText NOTIFY viewChanged FINAL)
    // Key terms of the answer: {english, tip, saved} each.
    Q_PROPERTY(QVariantList terms READ terms NOTIFY viewChanged FINAL)
    Q_PROPERTY(QString answerTip READ answerTip NOTIFY viewChanged FINAL)
public:
    struct State {
        QString bestAnswer;
        QString detail;
        QVariantList ways;
        QString waysNote;
        QString moreWaysText;
        QVariantList terms;
        QString answerTip;

        bool operator==(const State&) const = default;
    };

    explicit AskCardAnswerBody(QObject* parent);

    // Announces viewChanged when the state differs from the one shown.
    void setState(State state);

    QString bestAnswer() const { return m_state.bestAnswer; }
    QString detail() const { return m_state.detail; }
    QVariantList ways() const { return m_state.ways; }
    QString waysNote() const { return m_state.waysNote; }
    QString moreWaysText() const { return m_state.moreWaysText; }
    QVariantList terms() const { return m_state.terms; }
    QString answerTip() const { return m_state.answerTip; }

Q_SIGNALS:
    void viewChanged();

private:
    State m_state;
};

} // namespace vantrop
