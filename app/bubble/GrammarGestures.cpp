#include "app/bubble/GrammarGestures.h"

#include "app/bubble/GestureAction.h"
#include "app/cards/GrammarModel.h"
#include "app/write/WriteResultModel.h"
#include "core/foundation/RawEnum.h"

namespace vantrop {

GrammarGestures::GrammarGestures(const GrammarModel* grammar, QObject* parent) : QObject(parent), m_grammar(grammar) {}

void GrammarGestures::grammarRun()
{
    runAction(m_actions.run);
}
void GrammarGestures::grammarRetry()
{
    runAction(m_actions.retry);
}
void GrammarGestures::grammarSetMode(const QString& mode)
{
    if (const std::optional<WriteMode> value = fromRaw<WriteMode>(mode)) {
        runAction(m_actions.setMode, *value);
    }
}
void GrammarGestures::grammarCopyBack()
{
    runAction(m_actions.copyBack);
}
void GrammarGestures::grammarReplace()
{
    runAction(m_actions.replace);
}
void GrammarGestures::grammarExplain()
{
    runAction(m_actions.explain);
}
void GrammarGestures::grammarAsk(int change)
{
    runAction(m_actions.ask, change);
}
void GrammarGestures::grammarAskSentence(const QList<int>& changes)
{
    runAction(m_actions.askSentence, changes);
}
void GrammarGestures::grammarKeep(const QList<int>& changes)
{
    runAction(m_actions.keep, changes);
}
void GrammarGestures::grammarSaveSentence(int group)
{
    const std::optional<WriteResult>& result = m_grammar->check()->result();
    if (!result) {
        return;
    }
    for (const WriteGroup& candidate : result->groups) {
        if (candidate.group == group) {
            runAction(m_actions.saveSentence, candidate);
            return;
        }
    }
}
void GrammarGestures::grammarLogin()
{
    runAction(m_actions.login);
}
void GrammarGestures::grammarClose()
{
    runAction(m_actions.close);
}

} // namespace vantrop
