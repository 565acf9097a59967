// The grammar card's gestures as its view reaches them: one invokable per gesture, each calling its closure.
#pragma once

#include "app/bubble/BubbleActions.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vantrop {

class GrammarModel;

// Owned by the capture window's model; main thread only. An empty closure does nothing.
class GrammarGestures : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the capture window")
    // Whether the grammar card may offer questions about its changes (there is a page that answers them).
    Q_PROPERTY(bool canAskAboutChanges READ canAskAboutChanges CONSTANT FINAL)
public:
    // `grammar` (the card whose result the sentence saves read) must outlive the gestures.
    explicit GrammarGestures(const GrammarModel* grammar, QObject* parent = nullptr);

    void setActions(GrammarActions actions) { m_actions = std::move(actions); }
    const GrammarActions& actions() const { return m_actions; }
    bool canAskAboutChanges() const { return bool(m_actions.ask); }

    // Modes by their raw values ("fix", "natural", "formal", "friendly", "concise"), changes by their indices in the
    // result, a sentence by its group number.
    Q_INVOKABLE void grammarRun();
    Q_INVOKABLE void grammarRetry();
    Q_INVOKABLE void grammarSetMode(const QString& mode);
    Q_INVOKABLE void grammarCopyBack();
    Q_INVOKABLE void grammarReplace();
    Q_INVOKABLE void grammarExplain();
    Q_INVOKABLE void grammarAsk(int change);
    Q_INVOKABLE void grammarAskSentence(const QList<int>& changes);
    Q_INVOKABLE void grammarKeep(const QList<int>& changes);
    Q_INVOKABLE void grammarSaveSentence(int group);
    Q_INVOKABLE void grammarLogin();
    Q_INVOKABLE void grammarClose();

private:
    const GrammarModel* m_grammar;
    GrammarActions m_actions;
};

} // namespace vantrop
