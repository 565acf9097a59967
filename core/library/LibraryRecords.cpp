/*
 * Compares the library's value records by text meaning rather than by code units, and turns a kept
 * answer into its analysis sections. Both the equality operators and the sections rest on small
 * helpers: one set compares texts, the other decides by word sets which alternative ways are worth
 * keeping.
 */
#include "core/library/LibraryRecords.h"

#include "core/foundation/TextHelpers.h"

namespace vantrop {

namespace {

// Identical strings skip the normalisation. Otherwise "é" as one character equals "e" followed by
// a combining accent, as both have the same composed form.
bool sameText(const QString& a, const QString& b)
{
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

// Two absent texts are equal, but an absent text differs from an empty one.
bool sameText(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return a.has_value() == b.has_value() && (!a || sameText(*a, *b));
}

bool sameWay(const AskWay& a, const AskWay& b)
{
    return sameText(a.english, b.english) && sameText(a.tag, b.tag) && sameText(a.note, b.note);
}

// Ways that repeat the best way, or differ from it by one word, add nothing.
bool differsEnough(const AskWay& way, const QSet<QString>& bestWords)
{
    const QSet<QString> words = AskService::wordSet(way.english);
    // Without words on either side there is nothing to compare, so the way is kept.
    if (words.isEmpty() || bestWords.isEmpty())
        return true;
    // Counts words found on one side only. Against {i, am, tired}, {i, am, very, tired} counts 1
    // and is dropped, while {i, am, exhausted} counts 2 and is kept: a replaced word counts twice.
    qsizetype different = 0;
    for (const QString& word : words)
        different += bestWords.contains(word) ? 0 : 1;
    for (const QString& word : bestWords)
        different += words.contains(word) ? 0 : 1;
    return different >= 2;
}

} // namespace

std::optional<SavedEntry> SaveResult::singleEntry() const
{
    if (saved && saved->size() == 1)
        return saved->first();
    return std::nullopt;
}

bool MarkItem::operator==(const MarkItem& other) const
{
    return sameText(text, other.text) && sameText(type, other.type) && sameText(translation, other.translation) &&
           sameText(phonetic, other.phonetic) && sections == other.sections && fromLibrary == other.fromLibrary &&
           listen == other.listen;
}

bool ExpressionSave::operator==(const ExpressionSave& other) const
{
    // The sizes must be compared before std::equal, which is given no end for the second list and
    // would read past a shorter one. The order of the ways matters.
    return sameText(question, other.question) && sameWay(best, other.best) && others.size() == other.others.size() &&
           std::equal(others.begin(), others.end(), other.others.begin(), sameWay) && sameText(answer, other.answer);
}

bool DistillItem::operator==(const DistillItem& other) const
{
    return sameText(term, other.term) && sameText(termType, other.termType) && sections == other.sections &&
           listen == other.listen;
}

JSONObject ExpressionSave::answerSections() const
{
    JSONObject sections;
    if (!best.tag.isEmpty())
        sections.setValue(JSONValue(best.tag), QStringLiteral("best_tag"));
    if (!best.note.isEmpty())
        sections.setValue(JSONValue(best.note), QStringLiteral("best_note"));
    // An answer of white space alone is left out; otherwise it is stored trimmed.
    if (answer && isNotBlank(*answer))
        sections.setValue(JSONValue(trimmed(*answer)), QStringLiteral("answer"));
    const QSet<QString> bestWords = AskService::wordSet(best.english);
    JSONArray ways;
    for (const AskWay& way : others) {
        if (differsEnough(way, bestWords)) {
            ways.push_back(JSONValue::object({{QStringLiteral("english"), way.english},
                                              {QStringLiteral("tag"), way.tag},
                                              {QStringLiteral("note"), way.note}}));
        }
    }
    if (!ways.empty())
        sections.setValue(JSONValue(std::move(ways)), QStringLiteral("other_ways"));
    return sections;
}

} // namespace vantrop
