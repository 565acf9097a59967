/*
 * An equal state ends setState early, sparing the grammar body's bindings a needless re-read.
 */
#include "app/ask/AskCardGrammarBody.h"

namespace vantrop {

AskCardGrammarBody::AskCardGrammarBody(QObject* parent) : QObject(parent) {}

void AskCardGrammarBody::setState(State state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT viewChanged();
}

} // namespace vantrop
