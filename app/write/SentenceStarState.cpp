/*
 * Collects a star's state from the model's sets of saved and saving sentences and from the length
 * of the sentence, as one map read by key.
 */
#include "app/write/SentenceStarState.h"

#include "app/write/WriteResultModel.h"
#include "core/writing/SentenceGroups.h"

namespace vantrop {

QVariantMap sentenceStarState(const WriteResultModel& check, const WriteGroup& group)
{
    // With a result the measured sentence takes the undone changes into account; without one it is
    // the group's corrected sentence as it stands.
    const QString sentence = check.result()
                                 ? SentenceGroups::keptSentence(group, *check.result(), check.undoneChanges())
                                 : group.correctedSentence;
    return {{QStringLiteral("group"), group.group},
            {QStringLiteral("saved"), check.saves()->savedSentences().contains(group.group)},
            {QStringLiteral("saving"), check.saves()->savingSentences().contains(group.group)},
            {QStringLiteral("tooLong"), SentenceGroups::isTooLong(sentence)}};
}

QVariantMap noSentenceStar()
{
    return {{QStringLiteral("group"), -1},
            {QStringLiteral("saved"), false},
            {QStringLiteral("saving"), false},
            {QStringLiteral("tooLong"), false}};
}

} // namespace vantrop
