// What a sentence star shows for one sentence group of a result.
#pragma once

#include <QVariantMap>

namespace vantrop {

class WriteResultModel;
struct WriteGroup;

// {group (its number), saved, saving, tooLong (the kept sentence has more than 60 lettered words)}.
QVariantMap sentenceStarState(const WriteResultModel& check, const WriteGroup& group);
// The same keys for no group (-1), nothing saved or saving.
QVariantMap noSentenceStar();

} // namespace vantrop
