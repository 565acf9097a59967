/*
 * Stores an entry's translation results and notifies listeners when a published value really
 * changes; each setter here passes its field and signal through one shared template.
 */
#include "app/ask/AskTranslationCard.h"

#include "core/foundation/Assign.h"

namespace vantrop {

AskTranslationCard::AskTranslationCard(QObject* parent) : QObject(parent) {}

// The field already holds the new value when the specific signal and then changed() go out; an
// equal value emits neither.
template <typename T> void AskTranslationCard::publish(T& field, T value, void (AskTranslationCard::*signal)())
{
    if (!assign(field, std::move(value)))
        return;
    Q_EMIT(this->*signal)();
    Q_EMIT changed();
}

void AskTranslationCard::setTranslation(std::optional<QString> translation)
{
    publish(m_translation, std::move(translation), &AskTranslationCard::translationChanged);
}

void AskTranslationCard::setToEnglish(bool toEnglish)
{
    publish(m_toEnglish, toEnglish, &AskTranslationCard::toEnglishChanged);
}

void AskTranslationCard::setClippedLength(std::optional<int> length)
{
    publish(m_clippedLength, length, &AskTranslationCard::clippedLengthChanged);
}

} // namespace vantrop
