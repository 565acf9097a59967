/*
 * Keeps the translation section last handed over, storing a new one before announcing it so
 * handlers read the new texts.
 */
#include "app/ask/AskCardTranslationBody.h"

namespace vantrop {

AskCardTranslationBody::AskCardTranslationBody(QObject* parent) : QObject(parent) {}

void AskCardTranslationBody::setState(State state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT viewChanged();
}

} // namespace vantrop
