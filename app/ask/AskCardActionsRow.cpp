/*
 * Swaps in the row's whole new state, then emits one viewChanged whichever fields differ.
 */
#include "app/ask/AskCardActionsRow.h"

namespace vantrop {

AskCardActionsRow::AskCardActionsRow(QObject* parent) : QObject(parent) {}

void AskCardActionsRow::setState(State state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT viewChanged();
}

} // namespace vantrop
