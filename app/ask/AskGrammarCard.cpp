/*
 * Creates its two models as children of the card, so they are deleted with it, and sends nothing
 * when assign returns false.
 */
#include "app/ask/AskGrammarCard.h"

#include "core/foundation/Assign.h"

namespace vantrop {

AskGrammarCard::AskGrammarCard(QObject* parent)
    : QObject(parent), m_grammar(new GrammarModel(nullptr, this)), m_changeAsks(new ChangeAskModel(this))
{}

void AskGrammarCard::setMeaning(std::optional<QString> meaning)
{
    if (!assign(m_meaning, std::move(meaning)))
        return;
    Q_EMIT meaningChanged();
    Q_EMIT changed();
}

} // namespace vantrop
