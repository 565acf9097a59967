#include "app/bubble/GrammarGestures.h"

#include "app/cards/GrammarModel.h"
#include "app/write/WriteResultModel.h"
#include "core/foundation/RawEnum.h"

namespace vantrop {

namespace {
void run(const std::function<void()>& action)
{
    if (action) {
        action();
    }
}
template <class A> void run(const std::function<void(A)>& action, A argument)
{
    if (action) {
        action(std::move(argument));
    }
}
} // namespace

GrammarGestures::GrammarGestures(const GrammarModel* grammar, QObject* parent) : QObject(parent), m_grammar(grammar) {}

void GrammarGestures::grammarRun()
{
    run(m_actions.run);
}
void GrammarGestures::grammarRetry()
{
    run(m_actions.retry);
}
void GrammarGestures::grammarSetMode(const QString& mode)
{
    if (const std::optional<WriteMode> value = fromRaw<WriteMode>(mode)) {
        run(m_actions.setMode, *value);
    }
}
void GrammarGestures::grammarCopyBack()
{
    run(m_actions.copyBack);
}
void GrammarGestures::grammarReplace()
{
    run(m_actions.replace);
}
void GrammarGestures::grammarExplain()
{
    run(m_actions.explain);
}
void GrammarGestures::grammarAsk(int change)
{
    run(m_actions.ask, change);
}
void GrammarGestures::grammarAskSentence(const QList<int>& changes)
{
    run(m_actions.askSentence, changes);
}
void GrammarGestures::grammarKeep(const QList<int>& changes)
{
    run(m_actions.keep, changes);
}
void GrammarGestures::grammarSaveSentence(int group)
{
    const std::optional<WriteResult>& result = m_grammar->check()->result();
    if (!result) {
        return;
    }
    for (const WriteGroup& candidate : result->groups) {
        if (candidate.group == group) {
            run(m_actions.saveSentence, candidate);
            return;
        }
    }
}
void GrammarGestures::grammarLogin()
{
    run(m_actions.login);
}
void GrammarGestures::grammarClose()
{
    run(m_actions.close);
}

} // namespace vantrop
