// The demo's writing answers: a small rule-based check of English text with exact UTF-16 ranges, the rewrite
// modes' rephrasing, the grammar points of kept changes and the follow-up answers about a result.
#pragma once

#include "core/foundation/JSONValue.h"

#include <QString>

namespace vantrop::standin {

// The data of a "/ai/write" reply for `text` in `mode` ("fix" or a rewrite mode; an unknown one counts as "fix").
// Every change carries its draft and output range; with `groupBySentence` there is one group per sentence and each
// change names its group. A text that is mostly in another script comes back unchanged with no changes.
JSONValue writeAnswer(const QString& text, const QString& mode, bool groupBySentence);

// The language tag the demo gives a text: "en" for mostly Latin letters, else by the most common script ("zh",
// "ja", "ko", "ru"), "und" for a text without letters.
QString demoLanguage(const QString& text);

// The "points" of a "/ai/grammar-distill" reply: one per number of `asked` and `chosen` (1-based change numbers,
// kept as sent), described from the compact record's item of that number when it has one.
JSONArray distilledPoints(const JSONValue& record, const JSONArray& asked, const JSONArray& chosen);

// What a follow-up question is about: its first quoted part, else its last word of three letters or more, else
// the whole question.
QString questionSubject(const QString& question);

} // namespace vantrop::standin
