// The grammar card of an ask entry: its check model, the meaning of the text in the user's language, the writing
// record of its result and the questions about its single changes.
#pragma once

#include "app/ask/ChangeAsk.h"
#include "app/cards/GrammarModel.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vantrop {

// Main thread only; owned by its entry. Every published property has its NOTIFY signal, and each change of the
// meaning also emits changed() once.
class AskGrammarCard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by an ask entry")
    Q_PROPERTY(vantrop::GrammarModel* grammar READ grammar CONSTANT FINAL)
    Q_PROPERTY(bool hasMeaning READ hasMeaning NOTIFY meaningChanged FINAL)
    Q_PROPERTY(QString meaning READ meaningText NOTIFY meaningChanged FINAL)
    Q_PROPERTY(vantrop::ChangeAskModel* changeAsks READ changeAsks CONSTANT FINAL)
public:
    explicit AskGrammarCard(QObject* parent);

    GrammarModel* grammar() const { return m_grammar; }
    const std::optional<QString>& meaning() const { return m_meaning; }
    void setMeaning(std::optional<QString> meaning);
    bool hasMeaning() const { return m_meaning.has_value(); }
    QString meaningText() const { return m_meaning.value_or(QString()); }
    GrammarRecordCache& record() { return m_record; }
    ChangeAskModel* changeAsks() const { return m_changeAsks; }

Q_SIGNALS:
    // Once for every change of the meaning.
    void changed();
    void meaningChanged();

private:
    GrammarModel* m_grammar;
    std::optional<QString> m_meaning;
    GrammarRecordCache m_record;
    ChangeAskModel* m_changeAsks;
};

} // namespace vantrop
