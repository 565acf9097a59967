/*
 * Stores the answer body's new state before viewChanged, so getters read then return it.
 */
#include "app/ask/AskCardAnswerBody.h"

namespace vantrop {

AskCardAnswerBody::AskCardAnswerBody(QObject* parent) : QObject(parent) {}

void AskCardAnswerBody::setState(State state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT viewChanged();
}

} // namespace vantrop
